; Tallix BASIC: the cassette. CSAVE writes, CLOAD and CRUN read.
;
; A tape carries: a leader of 0x80 bytes, five 0xFE sync bytes, the type
; (0xF0 BASIC, 0xF1 machine code), the name ended by 0, the start and end
; addresses, the data, a 16-bit sum of the address and data bytes, and a
; trailer of zeros. Bytes go out most significant bit first. A signal unit
; lasts 983 processor cycles; a 1 bit is three short cycles (one unit high,
; one low, three times), a 0 bit a short cycle and a long one (two units
; high, two low): six units, about 600 bits a second, either way.
;
; The output is latch bits 1 and 2, driven against each other. The input is
; bit 6 of the keyboard window, 0 while the signal is high. Both directions
; run with interrupts off, as the timing is counted in processor cycles.
;
; The emulator watches three places of the save routine, so the routine
; passes through them: 0x3575 follows the leader and sync with the type byte
; in C, 0x34C2 starts sending the start address, and 0x3508 starts the
; trailer. The layout puts a jump at each into the pieces below. It also
; knows when the loader hunts for a tape with none playing (rx_pulse's loop,
; with tape_load_hunted on the stack), to play the file the name asks for.

TXDLY	equ 69		; delay loop for one unit of output
RXLONG	equ 34		; input loop counts: about 22 for one unit high, 45 for two

; ------------------------------------------------------------ statements

TAPE_STMTS	MACRO
; CSAVE "NAME": the program, as a BASIC tape.
st_csave:
	call tapename
	push hl
	ld hl,(TXTTAB)
	ld (TAPESTART),hl
	ld hl,(VARTAB)
	ld (TAPEEND),hl
	ld c,0xF0
	call tape_save
	pop hl
	ret

; CLOAD ["NAME"] and CRUN ["NAME"].
st_crun:
	ld c,1
	jr cload_go
st_cload:
	ld c,0
cload_go:
	ld a,c
	ld (RUNAFTER),a
	call tapename
	push hl
	call tape_load
	pop hl
	ld a,(TAPETYPE)
	cp 0xF0
	jp nz,cload_code
	ld hl,(TAPEEND)			; a BASIC program: its end is ours
	ld (VARTAB),hl
	ld (ARYTAB),hl
	ld (FRETOP),hl
	ld hl,(TAPESTART)
	ld de,(TXTTAB)
	or a
	sbc hl,de
	call z,relink
	call clearvars
	ld a,(RUNAFTER)
	or a
	jp nz,run_all
	jp readyp
	ENDM

TAPE_CODE_START	MACRO
cload_code:				; machine code starts at its address with
	ld hl,(TAPESTART)		; interrupts off, as the loader ran: a
	ld (USRADDR),hl			; program may build its stack over its
	ld sp,(STKBASE)			; own code or draw over the system area
	ld de,readyp			; before it sets up its own interrupt
	push de				; (a program that returns finds READY)
	di
	jp (hl)
	ENDM

TAPE_NAME	MACRO
; tapename: an optional quoted name at HL into the tape name buffer (at
; most 16 characters, zero-terminated), its length (0 for none) beside it;
; HL after it, A the next character. Machine-code programs call it at
; 0x358C to name a tape. Uses BC, DE.
tapename:
	ld de,TAPENAME
	ld b,0
	call chrgot
	cp '"'
	jr nz,tapename_end
tapename_l:
	inc hl
	ld a,(hl)
	or a
	jr z,tapename_end
	cp '"'
	jr z,tapename_close
	ld c,a
	ld a,b
	cp 16
	jr nc,tapename_l		; longer names are cut
	ld a,c
	ld (de),a
	inc de
	inc b
	jr tapename_l
tapename_close:
	inc hl
tapename_end:
	xor a
	ld (de),a
	ld a,b
	ld (TAPENAMELEN),a
	jp chrgot
	ENDM

TAPE_SAVE	MACRO
; tape_save: the tape of TAPESTART .. TAPEEND with type C and the name at
; TAPENAME (TAPENAMELEN bytes).
tape_save:
	di
	ld a,(LATCHCOPY)		; the levels: bit 2 high, bit 1 low
	and 0xF9
	ld b,a
	or 0x04
	ld (TXHI),a
	ld a,b
	or 0x02
	ld (TXLO),a
	ld e,128			; leader
tape_save_leader:
	ld a,0x80
	call txbyte
	call testbreak
	jp nz,tape_break
	dec e
	jr nz,tape_save_leader
	ld e,5				; sync
tape_save_sync:
	ld a,0xFE
	call txbyte
	dec e
	jr nz,tape_save_sync
	jp SAVE_TYPE_AT			; the emulator writes the file here

; txbyte: send A, most significant bit first. Keeps BC DE HL.
txbyte:	push bc
	ld c,a
	ld b,8
txbyte_l:
	rlc c
	call txbit
	djnz txbyte_l
	pop bc
	ret

; txbit: send the bit in carry.
txbit:	jr nc,txbit0
	call txh
	call txl
	call txh
	call txl
	call txh
	jr txl
txbit0:	call txh
	call txl
	call txh
	call txh
	call txl
	jr txl

; txh, txl: one unit of high or low level.
txh:	ld a,(TXHI)
	jr txunit
txl:	ld a,(TXLO)
txunit:	ld (LATCH),a
	push bc
	ld b,TXDLY
txunit_l:
	djnz txunit_l
	pop bc
	ret

; txsum: send A and add it to the checksum in IX.
txsum:	push de
	ld e,a
	ld d,0
	add ix,de
	pop de
	jr txbyte

tape_break:
	ld a,(LATCHCOPY)
	ld (LATCH),a
	ei
	jp breaknc
	ENDM

TAPE_RX	MACRO
; rx_pulse: wait for the signal to go high and time how long it stays
; high: B = loop count (44 cycles a count). BREAK is checked while waiting.
; A high longer than any cycle (the pause after the name of a recording that
; is upside down) counts 255, never wraps round to look short.
rx_pulse:
	ld e,0
rx_pulse_w:
	ld a,(KEYWIN+0xFF)		; no keyboard row: only tape and sync
	bit 6,a
	jr z,rx_pulse_hi
	dec e
	jr nz,rx_pulse_w
	call testbreak
	jr z,rx_pulse_w
	jp tape_break
rx_pulse_hi:
	ld b,0
rx_pulse_h:
	inc b
	jr z,rx_pulse_max
	ld a,(KEYWIN+0xFF)
	bit 6,a
	jr z,rx_pulse_h
	ret
rx_pulse_max:
	dec b				; 255, and wait for the end of the high
rx_pulse_m:
	ld a,(KEYWIN+0xFF)
	bit 6,a
	jr z,rx_pulse_m
	ret

; rx_bit: one bit into carry. NZ when the pulses do not make a bit.
rx_bit:	call rx_pulse			; every bit starts with a short cycle
	ld a,b
	cp RXLONG
	jr nc,rx_bit_bad
	call rx_pulse
	ld a,b
	cp RXLONG
	jr nc,rx_bit_0			; then a long one: 0
	call rx_pulse			; or two more short ones: 1
	ld a,b
	cp RXLONG
	jr nc,rx_bit_bad
	xor a
	scf
	ret
rx_bit_0:
	xor a
	ret
rx_bit_bad:
	or 1
	ret

; rx_byte: eight bits into A. NZ on a broken bit.
rx_byte:
	ld d,8
rx_byte_l:
	call rx_bit
	ret nz
	rl c
	dec d
	jr nz,rx_byte_l
	ld a,c
	cp a
	ret

; rx_sync: find the leader and the sync bytes; A = the byte after them.
; A long cycle only ever ends a 0 bit, so the first one puts us on a bit
; boundary; the leader's 0x80 bytes then show up once every eight bits, and
; the first 0xFE after at least eight of them puts us on a byte boundary.
rx_sync:
	call rx_pulse
	ld a,b
	cp RXLONG
	jr c,rx_sync
	xor a
	ld (LEADERCNT),a
	ld c,a
	ld d,a
rx_sync_bit:
	call rx_bit
	jr nz,rx_sync
	rl c
	inc d
	ld a,c
	cp 0x80
	jr nz,rx_sync_nl
	ld d,0
	ld a,(LEADERCNT)
	inc a
	jr z,rx_sync_bit
	ld (LEADERCNT),a
	jr rx_sync_bit
rx_sync_nl:
	cp 0xFE
	jr z,rx_sync_fe
	ld a,d
	cp 9
	jr c,rx_sync_bit
	xor a				; no leader after all
	ld (LEADERCNT),a
	jr rx_sync_bit
rx_sync_fe:
	ld a,(LEADERCNT)
	cp 8
	jr c,rx_sync_bit
rx_sync_more:
	call rx_byte
	jr nz,rx_sync
	cp 0xFE
	jr z,rx_sync_more
	ret

; rx_sum: one byte into A, added to CHKSUM. NZ on a broken bit.
rx_sum:	call rx_byte
	ret nz
	push hl
	push de
	ld e,a
	ld d,0
	ld hl,(CHKSUM)
	add hl,de
	ld (CHKSUM),hl
	ld a,e
	pop de
	pop hl
	cp a				; Z: a good byte
	ret

	ENDM

TAPE_LOAD	MACRO
; tape_load: wait for a tape (the one named in TAPENAME when its length is
; not 0) and load it where it says. The names of other tapes are shown.
tape_load:
	call newline
	ld hl,s_waiting
	call puts
	di
tape_load_find:
	call rx_sync
tape_load_hunted:			; on the stack while the hunt goes on
	ld (TAPETYPE),a
	ld hl,FOUNDNAME
tape_load_name:
	push hl
	call rx_byte
	pop hl
	jr nz,tape_load_find
	ld (hl),a
	inc hl
	or a
	jr z,tape_load_named
	ld a,l
	cp (FOUNDNAME+17) & 0xFF
	jr nz,tape_load_name
	ld (hl),0
tape_load_named:
	ld a,(TAPENAMELEN)
	or a
	jr z,tape_load_body
	ld hl,TAPENAME
	ld de,FOUNDNAME
tape_load_cmp:
	ld a,(de)
	cp (hl)
	jp nz,tape_load_skip
	inc hl
	inc de
	or a
	jr nz,tape_load_cmp
tape_load_body:
	ld hl,0
	ld (CHKSUM),hl
	call rx_sum
	jp nz,tape_load_bad
	ld (TAPESTART),a
	call rx_sum
	jr nz,tape_load_bad
	ld (TAPESTART+1),a
	call rx_sum
	jr nz,tape_load_bad
	ld (TAPEEND),a
	call rx_sum
	jr nz,tape_load_bad
	ld (TAPEEND+1),a
	ld hl,(TAPESTART)
tape_load_data:
	push hl
	ld de,(TAPEEND)
	or a
	sbc hl,de
	pop hl
	jp nc,tape_load_sum
	call rx_sum
	jr nz,tape_load_bad
	call tape_keep			; stored, or compared by VERIFY
	inc hl
	jr tape_load_data
tape_load_bad:
	jp lderr
	ENDM

TAPE_LOAD_END	MACRO
; The body is in: its sum must match.
tape_load_sum:
	ld hl,(CHKSUM)
	push hl
	call rx_byte
	pop hl
	jr nz,tape_load_bad
	cp l
	jr nz,tape_load_bad
	push hl
	call rx_byte
	pop hl
	jr nz,tape_load_bad
	cp h
	jr nz,tape_load_bad
	ei
	ld hl,s_found
	call puts
	ld hl,FOUNDNAME
	call puts
	ld a,13
	jp putc
	ENDM

TAPE_LOAD_TAIL	MACRO
tape_load_skip:				; another program: show it, go on looking
	ld hl,s_skip
	call puts
	ld hl,FOUNDNAME
	call puts
	ld a,13
	call putc
	jp tape_load_find

s_waiting:
	db "WAITING",13,0
s_found:
	db "FOUND ",0
s_skip:	db "SKIP ",0
	ENDM

TAPE_SAVE_PARTS	MACRO
; save_type: the leader and sync bytes are out and the type is in C (the
; emulator has written the .VZ file on the way here, at 0x3575). Sends the
; type, the name and a short pause, then the body.
save_type:
	ld a,c
	call txbyte
	ld hl,TAPENAME
	ld a,(TAPENAMELEN)
	or a
	jr z,save_type_end
	ld e,a
save_type_name:
	ld a,(hl)
	call txbyte
	inc hl
	dec e
	jr nz,save_type_name
save_type_end:
	xor a				; the name's end
	call txbyte
	ld e,11				; a short pause before the body
save_type_gap:
	call txl
	dec e
	jr nz,save_type_gap
	ld ix,0
	ld hl,(TAPESTART)
	jp SAVE_BODY_AT			; from here the emulator counts no time

; save_body: the start and end addresses, the data and the checksum, HL =
; the start address, IX = 0 for the sum. Then the trailer.
save_body:
	ld a,l				; start address, low byte first
	call txsum
	ld a,h
	call txsum
	ld de,(TAPEEND)
	ld a,e
	call txsum
	ld a,d
	call txsum
save_body_l:
	or a
	sbc hl,de
	add hl,de
	jr z,save_body_sum
	ld a,(hl)
	call txsum
	inc hl
	jr save_body_l
save_body_sum:
	push ix
	pop hl
	ld a,l
	call txbyte
	ld a,h
	call txbyte
	jp SAVE_TRAILER_AT		; time counts again from here

; save_trailer: twenty zero bytes, then the latch as it was.
save_trailer:
	ld e,20
save_trailer_l:
	xor a
	call txbyte
	dec e
	jr nz,save_trailer_l
	ld a,(LATCHCOPY)
	ld (LATCH),a
	ei
	ret
	ENDM
