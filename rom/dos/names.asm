; Tallix DOS: what the commands read from their statement: a quoted file
; name (CSI) and a four-digit hex address (HEX).

DOS_NAMES	MACRO
; csi: CSI (0x401D). The quoted name at HL into FNAM: what stands between
; the quotes (up to the end of the line when the closing quote is left
; out, as BASIC allows), the first 8 characters kept, FNAM padded with
; spaces. In: HL at the opening quote (blanks may come first). Out: HL
; after the closing quote (on the line's 0 when there is none), A = the
; character there. ?SYNTAX ERROR when there is no quote or the name is
; empty. Changes AF, B, DE, HL.
csi:	call skipbl
	cp '"'
	jp nz,syntax_error
	push iy
	pop de
	inc de				; FNAM
	push de
	ld b,8
	ld a,' '
csi_pad:
	ld (de),a
	inc de
	djnz csi_pad
	pop de
	inc hl
	ld a,(hl)
	cp '"'
	jp z,syntax_error
	or a
	jp z,syntax_error
	ld b,8				; room left in FNAM
csi_l:	ld a,(hl)
	or a
	ret z				; no closing quote
	inc hl
	cp '"'
	jr z,csi_end
	inc b
	dec b
	jr z,csi_l			; past 8: left out
	ld (de),a
	inc de
	dec b
	jr csi_l
csi_end:
	ld a,(hl)
	ret

; hex: HEX (0x4020). The four hex digits (0-9, A-F) at HL as a number. In:
; HL. Out: DE; HL + 4; carry when one of the four is not a hex digit (DE
; is then of no use). Changes AF, BC.
hex:	ld de,0
	ld bc,0x0400			; B digits, C bad ones
hex_l:	ld a,(hl)
	inc hl
	call hex_digit
	jr nc,hex_add
	inc c
	jr hex_next
hex_add:
	ex de,hl
	add hl,hl
	add hl,hl
	add hl,hl
	add hl,hl
	ex de,hl
	or e
	ld e,a
hex_next:
	djnz hex_l
	ld a,c
	or a
	ret z
	scf
	ret

; hex_digit: the hex digit A as 0-15, no carry; carry when it is not one.
hex_digit:
	sub '0'
	ret c
	cp 10
	ccf
	ret nc
	sub 'A'-'0'-10
	cp 10
	ret c
	cp 16
	ccf
	ret
	ENDM
