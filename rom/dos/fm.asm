; Tallix DOS: the bits on the disk. The controller leaves the recording to
; the processor: reading, it polls the read toggle (0x12 bit 7, flipped by
; every flux pulse) for a cell's clock and reads the shift register (0x11)
; once the cell's data pulse, if any, has come, which shifts the cell in
; and clears the toggle; writing, it pulses WRITE DATA for each clock and
; each 1, every cell 114 cycles. Interrupts must be off throughout.
;
; Reading. A cell is 114 cycles and its data pulse, for a 1, follows its
; clock by 46. The poll takes 22 cycles, so the clock is seen 0-22 cycles
; after it comes, and the shift register is read 59 cycles after the poll
; that saw it: 59-81 cycles after the clock, past the data pulse and
; before the next clock. From that read, every path back to the poll takes
; at most 53 cycles, so the next clock is never missed. Bytes are found by
; hunting cell by cell for a mark's first byte in the last eight cells
; shifted in; the rest follow eight cells at a time. The gaps of 80 bytes
; (one 1 and seven 0s) before every mark bring a reader that has lost the
; cells back in step: after a cell without a data pulse the next pulse is
; a clock.
;
; A record as INIT leaves it, 154 bytes: 80 x6, 00, the ID address mark
; FE E7 18 C3, the ID (track, sector, their sum), 80 x5, 00, the data
; address mark C3 18 E7 FE, 128 data bytes and their 16-bit sum, low byte
; first. WRITE rewrites a sector from two bytes after the ID's check byte:
; 80 x5, 00, the DAM, the data and the sum, 140 bytes, so a rewritten
; sector has its data one byte later and its sum's high byte where the
; next record's first 80 was.

; FM_CELLS8: the next eight cells into A, C = P_POLL. Changes B. Cycles in
; the comments.
FM_CELLS8	MACRO
	LOCAL cell
	ld b,8				; 7
cell:	in a,(c)			; 12 the toggle: a clock has come
	jp p,cell			; 10
	ex (sp),hl			; 19 past its data pulse
	ex (sp),hl			; 19
	in a,(P_DATA)			; 11 the cell shifted in: A = the last eight
	dec b				; 4
	jp nz,cell			; 10
	ENDM

; FM_HUNT: hunts cell by cell for the mark m1 m2 m3 m4, at most HL cells
; for its first byte (0: 65,536, about three turns), the others read and
; checked as they come; falls through once the whole mark is in, and jumps
; to `lost` when the cells run out. Out: C = P_POLL. Changes AF, B, HL.
FM_HUNT		MACRO m1, m2, m3, m4, lost
	LOCAL hmiss, hpoll
	ld c,P_POLL
	in a,(P_DATA)			; the toggle cleared
	jp hpoll
hmiss:	dec hl				; 6
	ld a,h				; 4
	or l				; 4
	jp z,lost			; 10
hpoll:	in a,(c)			; 12
	jp p,hpoll			; 10
	ex (sp),hl			; 19
	ex (sp),hl			; 19
	in a,(P_DATA)			; 11
	cp m1				; 7
	jp nz,hmiss			; 10
	FM_CELLS8
	cp m2
	jp nz,hmiss
	FM_CELLS8
	cp m3
	jp nz,hmiss
	FM_CELLS8
	cp m4
	jp nz,hmiss
	ENDM

; FM_CELL: one cell of 114 cycles, written: the clock, then 47 cycles later
; a data pulse when the bit shifted out of H is a 1 (the same latch value
; again for a 0). C = P_LATCH, D = the latch writing with WRITE DATA low,
; E the same with it high. 71 cycles, the rest padding after it.
FM_CELL		MACRO
	out (c),e			; 12 the clock
	out (c),d			; 12
	rl h				; 8
	sbc a,a				; 4
	and L_WDATA			; 7
	or d				; 4
	out (c),a			; 12 the data pulse, for a 1
	out (c),d			; 12 = 71
	ENDM
; FM_CELL_PAD: a cell and 43 cycles of padding.
FM_CELL_PAD	MACRO
	FM_CELL
	ld a,(ix+0)			; 19
	jr $+2				; 12
	jr $+2				; 12 = 114
	ENDM

; Cycles from reading an ID's check byte (the read of its last cell) to the
; first clock WRITE sends: 428 and 13 a turn of its wait. Its block is to
; start two bytes after the check byte began, 945-967 cycles after that
; read (which comes 857-879 cycles after the check byte's first clock): 41
; turns make it 961. (Anywhere within half a byte of that, the block still
; lands on the same byte.)
WRITE_WAIT	equ 41

DOS_FM	MACRO
; marks_init: the sector buffer's first 24 bytes as a record begins: 80 x6,
; 00, the IDAM, an ID of zeros, 80 x5, 00, the DAM. Changes BC, DE, HL.
marks_init:
	push iy
	pop hl
	ld de,SECBUF
	add hl,de
	ex de,hl
	ld hl,record_head
	ld bc,SECDATA-SECBUF
	ldir
	ret
record_head:
	db 0x80,0x80,0x80,0x80,0x80,0x80,0x00
	db 0xFE,0xE7,0x18,0xC3
	db 0,0,0
	db 0x80,0x80,0x80,0x80,0x80,0x00
	db 0xC3,0x18,0xE7,0xFE

; pulses: NZ when a flux pulse comes within 256 polls of the toggle being
; cleared (some 80 cells), Z when none does: no disk turns under the head.
; Changes AF, BC.
pulses:	in a,(P_DATA)
	ld bc,P_POLL			; B = 0: 256 polls
pulses_l:
	in a,(c)
	jp m,pulses_yes
	djnz pulses_l
	xor a
	ret
pulses_yes:
	or a
	ret

; idam: IDAM (0x4023). Drive DK's head to track TRCK, then the ID field of
; sector SCTR, found by its mark and its ID whatever the interleave; returns
; just after the ID's check byte, before the sector's DAM. The drive must
; be on and interrupts off. In: TRCK, SCTR. Out: A = 0 and Z when found
; (IDREAD holds the ID); A = 9 and NZ when no such sector passes under the
; head within some three turns, or no disk turns there at all, or TRCK is
; past track 39; A = 17 and NZ when BREAK is held. Changes AF, BC, DE, HL.
idam_lost:
	ld a,E_NOSECTOR
	or a
	ret
idam_break:
	ld a,E_BREAK
	or a
	ret
idam:	call B_BREAK
	jr c,idam_break
	ld a,(iy+TRCK)
	cp TRACKS
	jr nc,idam_lost
	call seek
	call pulses
	jr z,idam_lost
	ld hl,0				; three turns' cells
idam_hunt:
	push hl
	push iy
	pop hl
	ld de,IDREAD
	add hl,de
	ex de,hl			; DE = where the ID goes
	pop hl
	FM_HUNT 0xFE,0xE7,0x18,0xC3,idam_lost
	FM_CELLS8
	ld (de),a
	inc de
	FM_CELLS8
	ld (de),a
	inc de
	FM_CELLS8
	ld (de),a			; 7 (WRITE_WAIT counts from here)
	ld a,(iy+IDREAD)		; 19
	cp (iy+TRCK)			; 19
	jp nz,idam_hunt			; 10
	ld a,(iy+IDREAD+1)		; 19
	cp (iy+SCTR)			; 19
	jp nz,idam_hunt			; 10
	add a,(iy+IDREAD)		; 19
	cp (iy+IDREAD+2)		; 19
	jp nz,idam_hunt			; 10 another sector's ID, or a bad one
	xor a				; 4
	ret				; 10

; read: READ (0x4035). Sector SCTR of track TRCK into the sector buffer: its
; 128 bytes at DBFR and their sum after them. A sector whose sum is wrong,
; or whose DAM does not follow its ID, is read again, up to RETRY more
; times. The drive must be on and interrupts off. In: TRCK, SCTR, RETRY.
; Out: A = 0 and Z when read; A = 9 (sector not found), 10 (bad sum) or
; 17 (BREAK) and NZ. Changes AF, BC, DE, HL.
read:	ld a,(iy+RETRY)
	inc a				; the tries
read_try:
	push af
	call idam
	jp nz,read_out
	ld e,(iy+DBFR)
	ld d,(iy+DBFR+1)
	ld hl,256			; the DAM within 32 bytes of the ID
	FM_HUNT 0xC3,0x18,0xE7,0xFE,read_nodam
	ld l,130			; the data and the sum
read_byte:
	FM_CELLS8
	ld (de),a			; 7
	inc de				; 6
	dec l				; 4
	jp nz,read_byte			; 10
	call data_sum
	ld a,(hl)
	cp e
	jr nz,read_bad
	inc hl
	ld a,(hl)
	cp d
	jr nz,read_bad
	pop af
	xor a
	ret
read_nodam:
	ld c,E_NOSECTOR
	jr read_again
read_bad:
	ld c,E_SUM
read_again:
	pop af
	dec a
	jp nz,read_try
	ld a,c
	or a
	ret
read_out:				; IDAM's error in A
	pop bc
	ret

; data_sum: DE = the 16-bit sum of the 128 bytes at DBFR; HL = DBFR+128.
; Changes AF, B.
data_sum:
	ld l,(iy+DBFR)
	ld h,(iy+DBFR+1)
	ld de,0
	ld b,128
data_sum_l:
	ld a,(hl)
	add a,e
	ld e,a
	jr nc,data_sum_n
	inc d
data_sum_n:
	inc hl
	djnz data_sum_l
	ret

; write: WRITE (0x4032). The sector buffer to sector SCTR of track TRCK: the
; 140 bytes from DBFR-10 (80 x5, 00, the DAM), the 128 bytes at DBFR and
; their sum (worked out and put after them), sent from two bytes after the
; check byte of the sector's ID. The drive must be on and interrupts off.
; In: TRCK, SCTR, the data at DBFR. Out: A = 0 and Z when written; A = 4
; (write-protected: nothing written), 9 or 17 and NZ. Changes AF, BC, DE,
; HL, IX, BC'.
write:	in a,(P_WPROT)
	rla
	ld a,E_PROTECT
	jr c,write_no
	call data_sum
	ld (hl),e
	inc hl
	ld (hl),d
	call marks_init
	ld l,(iy+DBFR)
	ld h,(iy+DBFR+1)
	ld de,-10
	add hl,de
	push hl
	pop ix				; what goes out
	call idam
	ret nz				; 5
	ld b,WRITE_WAIT			; 7
	djnz $				; 13 a turn, 8 the last
	ld bc,140			; 10
	call fm_write			; 17
	xor a
	ret
write_no:
	or a
	ret

; fm_write: BC bytes from IX as one write on drive DK: WRITE REQUEST low,
; the cells, WRITE REQUEST high. Out: IX after them. Changes AF, BC, DE, HL,
; BC'.
fm_write:
	push bc				; 11
	call fm_begin			; 17
	pop bc				; 10
	call fm_send			; 17
; fm_end: the write ends: WRITE REQUEST high, drive and phase as they were.
; In: D as fm_begin left it. Changes AF, C.
fm_end:	ld a,d
	or L_NOWRITE
	ld c,P_LATCH
	out (c),a
	ld (iy+LTHCPY),a
	ret

; fm_begin: WRITE REQUEST low on drive DK, its phase kept: a write begins
; (its cells come from fm_send). Out: D = the latch while writing, E the
; same with WRITE DATA high, C = P_LATCH. Changes A.
fm_begin:
	ld a,(iy+DK)			; 19
	or (iy+PHASE)			; 19
	ld d,a				; 4
	ld e,a				; 4
	set 5,e				; 8
	ld c,P_LATCH			; 7
	out (c),d			; 12
	ret				; 10 = 83

; fm_send: BC bytes from IX into the write fm_begin began (D and E as it
; left them), 114 cycles a cell, most significant bit first. Between two
; sends of one write the last cell of the first lasts a little longer: the
; clock of the next cell comes later, which reads the same. Out: IX after
; them, C = P_LATCH. Changes AF, BC, HL, BC'.
fm_send:
	push bc				; 11
	exx				; 4
	pop bc				; 10 BC' counts the bytes
	exx				; 4
	ld c,P_LATCH			; 7
	ld h,(ix+0)			; 19
	inc ix				; 10
fm_byte:
	FM_CELL_PAD
	FM_CELL_PAD
	FM_CELL_PAD
	FM_CELL_PAD
	FM_CELL_PAD
	FM_CELL_PAD
	FM_CELL
	ld l,(ix+0)			; 19 the next byte
	inc ix				; 10
	ld a,0				; 7
	ld a,0				; 7 = 114
	FM_CELL
	ld h,l				; 4
	exx				; 4
	dec bc				; 6
	ld a,b				; 4
	or c				; 4
	exx				; 4
	ld a,0				; 7
	jp nz,fm_byte			; 10 = 114
	ret
	ENDM
