; Tallix BASIC: the keyboard and the frame interrupt.
;
; The keyboard is a matrix of 8 rows by 6 keys read through 0x6800-0x6FFF:
; a read with address line An low selects row n, and a held key reads as a 0
; in data bits 0-5. SHIFT is row 2 bit 2 and CTRL row 1 bit 2. The frame
; interrupt scans the matrix once every 20 ms, accepts a key once it has been
; seen in two scans in a row (debounce), repeats a held key after half a
; second and keeps the key as the last key (0x7899), where the editor and
; INKEY$ take it. A key the editor has taken is its own while it stays down:
; the RETURN that ends RUN is still held when the program starts, and a
; program waiting for any key with INKEY$ must not take it for its answer.
; There is no type-ahead beyond that one key: keys pressed while a program
; runs without reading them are gone by its next INPUT. The interrupt never
; writes the latch (games set the display mode on the latch without telling
; 0x783B): the editor clicks for the keys it takes.

REPDELAY	equ 25		; frames before a held key repeats
REPRATE		equ 3		; frames between repeats

KBD_IRQ	MACRO
; irq: the frame interrupt (IM 1 at 0x0038). The program's hook at 0x787D
; comes first, before the handler writes anything but the registers it
; saves: a game may run its whole loop from the hook with its stack just
; below 0x78A4, so that the return address of this call lies on the last
; key at 0x7899, and never come back. The frames are counted and the
; keyboard scanned at 0x2ED5, where a hook that drops its own return
; address ends too, so BASIC keeps its keys under such a hook.
irq:	push af
	push bc
	push de
	push hl
	call HOOK			; programs may hang their own work here
	jp irq_exit

; kframe: the interrupt's own work, with the program's registers saved:
; one more frame, one debounced scan. Uses AF, BC, DE, HL.
kframe:	ld hl,(FRAMES)
	inc hl
	ld (FRAMES),hl

; kirq: one debounced scan; a newly accepted key becomes the last key.
kirq:	call kscan
	ld hl,LASTK
	or a
	jr nz,kirq_key
	ld (hl),a			; nothing held
	ld (KTAKEN),a
	ret
kirq_key:
	cp (hl)
	jr z,kirq_same
	ld (hl),a			; a new key: wait one more frame
	xor a
	ld (KCOUNT),a
	ld (KTAKEN),a
	ret
kirq_same:
	ld hl,KCOUNT
	inc (hl)
	ld b,(hl)
	djnz kirq_rep			; held for exactly two scans: accept
	jr kaccept
kirq_rep:
	ld a,(hl)
	cp REPDELAY
	ret c
	ld (hl),REPDELAY-REPRATE	; repeating
	ld a,(LASTK)
	cp K_BREAK			; BREAK does not repeat
	ret z
kaccept:
	ld a,(LASTK)
	ld (LASTKEY),a
	cp K_BREAK
	ret nz
	ld (BRKFLAG),a
	ret

; click: a short tick on the speaker. Both speaker bits of the latch swing
; against each other a few times; the latch then gets its copy back, so the
; display mode and the colour set stay as the program left them.
click:	ld a,(LATCHCOPY)
	and 0xDE
	or 0x01
	ld c,a
	ld b,6
click_l:
	ld a,c
	ld (LATCH),a
	xor 0x21
	ld c,a
	ld a,40
click_d:
	dec a
	jr nz,click_d
	djnz click_l
	ld a,(LATCHCOPY)
	ld (LATCH),a
	ret
	ENDM

KBD_SCAN	MACRO
; kscan: read the whole matrix once. A = the key's code, or 0 when no key
; (other than SHIFT and CTRL) is held. Uses BC, DE, HL.
kscan:	ld a,(KEYWIN+0xFD)		; row 1: CTRL in bit 2
	cpl
	and 4
	ld d,a
	ld a,(KEYWIN+0xFB)		; row 2: SHIFT in bit 2
	cpl
	and 4
	rrca
	or d
	ld d,a				; D: 4 = CTRL, 2 = SHIFT
	ld hl,KEYWIN+0xFE		; row 0
	ld e,0				; key number: 6 per row
	ld bc,kmasks
kscan_row:
	ld a,(hl)
	cpl
	push hl
	ld h,b
	ld l,c
	and (hl)			; drop SHIFT and CTRL
	pop hl
	jr nz,kscan_hit
	inc bc
	ld a,e
	add a,6
	ld e,a
	rlc l				; the next row's address line
	jr c,kscan_row			; until the zero has gone round
	xor a
	ret
kscan_hit:
	rrca				; lowest held key of the row
	jr c,kscan_found
	inc e
	jr kscan_hit
kscan_found:
	ld hl,kplain
	bit 2,d
	jr z,kscan_nc
	ld hl,kctrl
	jr kscan_look
kscan_nc:
	bit 1,d
	jr z,kscan_look
	ld hl,kshift
kscan_look:
	ld d,0
	add hl,de
	ld a,(hl)
	ret

	ENDM

KBD_KEYS	MACRO
; The keys of each row that kscan looks at: all but SHIFT and CTRL.
kmasks:	db 0x3F,0x3B,0x3B,0x3F,0x3F,0x3F,0x3F,0x3F

; The keys by row (A0 ... A7) and data bit (0 ... 5).
kplain:	db "TW",0,"EQR"
	db "GS",0,"DAF"
	db "BX",0,"CZV"
	db "52",0,"314"
	db "N.",0,", M"
	db "69-807"
	db "YO",13,"IPU"
	db "HL:K;J"
; With SHIFT: the symbol printed on the key, else the letter in the inverse
; look (0x80 above its ASCII code: the character codes 0xC0-0xFF).
INV	equ 0x80
kshift:	db 'T'+INV,'W'+INV,0,'E'+INV,'Q'+INV,'R'+INV
	db 'G'+INV,'S'+INV,0,'D'+INV,'A'+INV,'F'+INV
	db 'B'+INV,'X'+INV,0,'C'+INV,'Z'+INV,'V'+INV
	db "%",34,0,"#!$"
	db "^>",0,"< ",92
	db "&)=(@'"
	db 'Y'+INV,"[",13,'I'+INV,"]",'U'+INV
	db 'H'+INV,"?*/+",'J'+INV
; With CTRL: the editing keys. CTRL+M is RUBOUT and CTRL+minus is BREAK, as
; the emulator's Backspace and Escape send them; the cursor moves on CTRL
; with comma (left), full stop (right), semicolon (up) and space (down);
; CTRL+L inserts a blank at the cursor.
kctrl:	db 0,0,0,0,0,0
	db 0,0,0,0,0,0
	db 0,0,0,0,0,0
	db 0,0,0,0,0,0
	db 0,K_RIGHT,0,K_LEFT,K_DOWN,K_RUBOUT
	db 0,0,K_BREAK,0,0,0
	db 0,0,13,0,0,0
	db 0,K_INSERT,0,0,K_UP,0
	ENDM

KBD_READ	MACRO
; inkey: take the last key, or 0 (Z set) when there is none; a key taken
; while it is still held is marked as taken (KTAKEN), so that INKEY$ does
; not give it again before it is let go. Keeps the other registers;
; interrupts stay as they were.
inkey:	push hl
	ld hl,LASTKEY
	ld a,i				; P/V: interrupts are on
	push af
	di				; no key may come between the read and
	ld a,(hl)			; the clear
	ld (hl),0
	or a
	jr z,inkey_none
	ld (KTAKEN),a
inkey_none:
	pop hl				; L: the flags of LD A,I
	bit 2,l
	jr z,inkey_off
	ei
inkey_off:
	pop hl
	or a
	ret

; kfresh: forget the last key unless it is still held. A line typed or a
; wait for a key starts with what is pressed from then on, not with a key
; pressed and let go while a program ran; a key still down (pressed while
; BASIC was busy, as the typing engine's keys are) is kept. Uses A.
kfresh:	push hl
	ld hl,LASTK
	ld a,(LASTKEY)
	cp (hl)
	jr z,kfresh_held
	xor a
	ld (LASTKEY),a
kfresh_held:
	pop hl
	ret

; kflush: forget the last key and a pending BREAK; interrupts on.
kflush:	xor a
	ld (LASTKEY),a
	ld (BRKFLAG),a
	ei
	ret

; waitkey: wait for a key with interrupts on; A = the key. Keeps BC DE HL.
waitkey:
	call kfresh
	ei
waitkey_l:
	call inkey
	ret nz
	halt
	jr waitkey_l

; pollkey: one scan without the interrupt (for programs that poll with
; interrupts off): A = a key that was not held at the previous poll, or 0.
pollkey:
	push bc
	push de
	push hl
	call kscan
	ld hl,LASTK2
	cp (hl)
	ld (hl),a
	jr nz,pollkey_new
	xor a
pollkey_new:
	pop hl
	pop de
	pop bc
	ret

; testbreak: Z clear (NZ) when CTRL and minus are held right now. Works with
; interrupts off, for the tape routines.
testbreak:
	ld a,(KEYWIN+0xFD)		; CTRL
	and 4
	jr nz,testbreak_no
	ld a,(KEYWIN+0xDF)		; minus, row 5
	and 4
	jr nz,testbreak_no
	inc a				; NZ
	ret
testbreak_no:
	xor a
	ret
	ENDM
