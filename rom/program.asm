; Tallix BASIC: the program store. Lines are kept in order from TXTTAB, each
; with a link to the next, its number, its tokens and a closing zero; LIST
; shows them.

PROGRAM_STORE	MACRO
; findline: look for line DE. Carry and HL = the line when it exists;
; otherwise no carry and HL = the first line above it, or the end mark.
findline:
	ld hl,(TXTTAB)
findline_l:
	ld a,(hl)
	inc hl
	or (hl)
	dec hl
	ret z				; end of the program (no carry)
	push hl
	inc hl
	inc hl
	ld c,(hl)
	inc hl
	ld b,(hl)
	pop hl
	ld a,c
	sub e
	ld a,b
	sbc a,d
	jr c,findline_next		; this line is below DE
	ld a,c
	cp e
	jr nz,findline_no
	ld a,b
	cp d
	jr nz,findline_no
	scf
	ret
findline_no:
	or a
	ret
findline_next:
	ld a,(hl)
	inc hl
	ld h,(hl)
	ld l,a
	jr findline_l

; store_line: put line DE with the text in INBUF (BC bytes) into the
; program: replace a line of that number, or delete it when the text is
; empty. Variables are cleared, as any change of the program does.
store_line:
	ld (SLNUM),de
	ld (SLSIZE),bc
	call findline
	ld (SLPOS),hl
	jr nc,store_nodel
	ld e,(hl)			; remove the old line
	inc hl
	ld d,(hl)			; DE = the line after it
	ld hl,(VARTAB)
	or a
	sbc hl,de
	ld b,h
	ld c,l
	ex de,hl
	ld de,(SLPOS)
	ldir
	ld (VARTAB),de
store_nodel:
	ld a,(INBUF)
	or a
	jr z,store_fix
	ld hl,(SLSIZE)			; make room: link, number, text
	ld bc,4
	add hl,bc
	ld b,h
	ld c,l
	ld hl,(VARTAB)
	push hl
	add hl,bc
	call memchk
	ld (VARTAB),hl
	ex de,hl
	dec de				; DE = last byte of the new end
	pop hl
	push hl
	ld bc,(SLPOS)
	or a
	sbc hl,bc
	ld b,h
	ld c,l				; bytes from the line's place to the end
	pop hl
	dec hl
	lddr
	ld hl,(SLPOS)
	ld (hl),1			; any link but 0 until relink
	inc hl
	ld (hl),1
	inc hl
	ld de,(SLNUM)
	ld (hl),e
	inc hl
	ld (hl),d
	inc hl
	ex de,hl
	ld hl,INBUF
	ld bc,(SLSIZE)
	ldir
store_fix:
	call relink
	jp clearvars

; relink: set every line's link to the line after it.
relink:	ld hl,(TXTTAB)
relink_l:
	ld a,(hl)
	inc hl
	or (hl)
	dec hl
	ret z
	ld d,h
	ld e,l
	inc hl
	inc hl
	inc hl
	inc hl
relink_s:
	ld a,(hl)
	inc hl
	or a
	jr nz,relink_s
	ex de,hl
	ld (hl),e
	inc hl
	ld (hl),d
	ex de,hl
	jr relink_l

; relink_end: relink the lines; HL = the second byte of the closing link,
; so that HL + 1 is the program's end.
relink_end:
	call relink
	inc hl
	ret

	ENDM

PROGRAM_CLEAR	MACRO
; memchk: HL is a proposed end of used memory; out of memory unless it
; stays 64 bytes clear of the processor stack.
memchk:	push hl
	push de
	ld de,64
	add hl,de
	jp c,omerr
	ex de,hl
	ld hl,0
	add hl,sp
	or a
	sbc hl,de
	pop de
	pop hl
	ret nc
	jp omerr

; clearvars: forget all variables, the DATA position and what CONT could go
; on with. Uses HL.
clearvars:
	call nocont
	call str_init
	ld hl,(VARTAB)
	ld (ARYTAB),hl
	ld (FRETOP),hl
	ld hl,(TXTTAB)
	dec hl
	ld (DATPTR),hl
	ret

; do_new: an empty program.
do_new:	ld hl,(TXTTAB)
	xor a
	ld (hl),a
	inc hl
	ld (hl),a
	inc hl
	ld (VARTAB),hl
	jr clearvars
	ENDM

LIST_STMT	MACRO
; LIST [n][-[m]]
st_list:
	ld de,0
	ld bc,0xFFFF
	jr z,list_go
	jr nc,list_from
	call linget
	ld b,d
	ld c,e
list_from:
	call chrgot
	cp T_MINUS
	jr nz,list_go
	ld bc,0xFFFF
	call chrget
	jr nc,list_go
	push de
	call linget
	ld b,d
	ld c,e
	pop de
list_go:
	ld (LISTEND),bc
	push hl
	call findline
list_l:	ld a,(hl)
	inc hl
	or (hl)
	dec hl
	jp z,list_end
	ld a,(BRKFLAG)
	or a
	jp nz,list_brk
	push hl
	inc hl
	inc hl
	ld e,(hl)
	inc hl
	ld d,(hl)
	inc hl
	push hl
	ld hl,(LISTEND)
	or a
	sbc hl,de
	pop hl
	jr c,list_done
	ex de,hl
	call prtuint
	ex de,hl
	ld a,' '
	call putc
	call list_text
	call newline_force
	pop hl
	ld a,(hl)
	inc hl
	ld h,(hl)
	ld l,a
	jp list_l
list_done:
	pop hl
list_end:
	pop hl
	ret
list_brk:
	pop hl
	jp breaknc

; list_text: the text of a program line at HL, through putc, as it was
; typed: tokens as their keywords, but not inside quotes, in DATA up to
; its ':' and in remarks. HL ends past the line's zero. Uses A, C.
list_text:
	ld c,0				; C: bit 0 in quotes, 1 in DATA, 2 in REM
list_c:	ld a,(hl)
	inc hl
	or a
	ret z
	bit 2,c
	jr nz,list_char			; a remark shows as it is
	cp '"'
	jr nz,list_nq
	bit 0,c				; bit 0 flips; the other bits stay
	res 0,c
	jr nz,list_char
	set 0,c
	jr list_char
list_nq:
	bit 0,c
	jr nz,list_char			; so does text in quotes
	cp ':'
	jr nz,list_nc
	res 1,c				; the end of DATA
	ld a,(hl)			; ':' REM 0xFB is the apostrophe
	cp T_REM
	ld a,':'
	jr nz,list_char
	inc hl
	ld a,(hl)
	dec hl
	cp T_APOS
	ld a,':'
	jr nz,list_char
	inc hl
	inc hl
	set 2,c
	ld a,"'"
	jr list_char
list_nc:
	bit 1,c
	jr nz,list_char			; and DATA
	cp 0x80
	jr c,list_char
	cp T_REM
	jr nz,list_nrem
	set 2,c
list_nrem:
	cp T_DATA
	jr nz,list_kw
	set 1,c
list_kw:
	call prtkw			; a token
	jr list_c
list_char:
	call putc			; bytes from 0x80 as the characters they are
	jr list_c

; expand_line: the text of a program line at HL (after its number), as
; LIST shows it, into the line buffer: at most 63 characters and a zero.
; Machine-code programs call it at 0x2B7E. Returns HL = INBUF. Uses A, C.
expand_line:
	push de
	ld de,INBUF
	ld (EXPPTR),de
	ld a,(OUTDEV)
	push af
	ld a,2
	ld (OUTDEV),a
	call list_text
	pop af
	ld (OUTDEV),a
	ld hl,(EXPPTR)
	ld (hl),0
	ld hl,INBUF
	pop de
	ret

; mem_putc: putc into the line buffer (OUTDEV 2), AF on the stack; the
; characters past the 63rd are dropped. Keeps all registers.
mem_putc:
	pop af
	push hl
	push de
	ld hl,(EXPPTR)
	ld de,INBUF+INBUFLEN-1
	or a
	sbc hl,de
	add hl,de
	jr nc,mem_putc_full
	ld (hl),a
	inc hl
	ld (EXPPTR),hl
mem_putc_full:
	pop de
	pop hl
	ret

; newline_force: end the line being printed; a line that just filled the
; row has already moved the cursor on.
newline_force:
	ld a,(CURCOL)
	or a
	ret z
	ld a,13
	jp putc
	ENDM
