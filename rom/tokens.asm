; Tallix BASIC: the tokeniser. Keywords become one-byte tokens when a line
; is typed (crunch) and are shown again by LIST (prtkw); the keyword table
; lists them in token order from 0x80 (END) to 0xFA (MID$). Each keyword ends
; with bit 7 set on its last character. The keywords of the ancestor BASIC
; that this machine does not accept when typed are kept (LIST must still show
; them) but start with a lower-case letter, so the tokeniser, which only ever
; matches capitals, can never produce them. FRE is taken, as programs print
; FRE(0) to see the free memory.

CRUNCH	MACRO
; crunch: turn the text at HL, in the line buffer, into tokens in place
; from INBUF (programs keep their own code just past the buffer, so the
; line is never copied anywhere else). Keywords become their token; text in
; quotes and after REM or DATA stays as typed, bytes 0x80-0xFF included;
; digits stay digits; an apostrophe starts a remark, stored as ':' REM 0xFB
; as the machine stores it. A token is never longer than what it stands
; for, so the tokens never overtake the text still to be read; only the
; apostrophe's three bytes can, and then the remark moves up first.
; The spaces after a line number are kept, all but the first (LIST puts
; that one back), so that a program indented as it was typed runs with its
; spaces, as on the machine; a direct line's are skipped when it runs.
; Returns BC = the length with the closing zero. Uses A, DE, HL.
crunch:	ld de,INBUF
	ld a,(hl)
	or a
	jr z,crunch_end			; spaces alone: nothing kept
crunch_sp:				; back over the spaces before HL, not
	rst 0x18			; before the buffer
	jr z,crunch_sp_end
	dec hl
	ld a,(hl)
	cp ' '
	jr z,crunch_sp
	inc hl
crunch_sp_end:
	ld a,(hl)
	cp ' '
	jr nz,crunch_l
	inc hl				; the line number's own space
crunch_l:
	ld a,(hl)
	or a
	jr z,crunch_end
	cp '"'
	jr z,crunch_quote
	cp '?'				; '?' is short for PRINT
	jr nz,crunch_kw
	ld a,0xB2
	inc hl
	jr crunch_tok
crunch_kw:
	cp "'"				; the apostrophe: a remark, kept as the
	jr z,crunch_apos		; three bytes ':' REM 0xFB
	cp ' '
	jr z,crunch_copy
	cp '0'
	jr c,crunch_try
	cp '9'+1
	jr c,crunch_copy		; digits are never a keyword's start
	cp 0x60
	jr nc,crunch_copy		; inverse letters neither
crunch_try:
	call kwmatch
	jr nc,crunch_copy_a
crunch_tok:
	ld (de),a
	inc de
	cp T_REM
	jr z,crunch_rest
	cp T_DATA
	jr nz,crunch_l
crunch_data:				; DATA: as typed up to a ':' outside
	ld c,0				; quotes (bit 0 of C: inside quotes)
crunch_data_l:
	ld a,(hl)
	or a
	jr z,crunch_end
	cp '"'
	jr nz,crunch_data_nq
	inc c
crunch_data_nq:
	bit 0,c
	jr nz,crunch_data_copy
	cp ':'
	jr z,crunch_l
crunch_data_copy:
	ld (de),a
	inc hl
	inc de
	jr crunch_data_l
crunch_rest:				; REM: as typed to the end
	ld a,(hl)
	ld (de),a
	or a
	jr z,crunch_done
	inc hl
	inc de
	jr crunch_rest
crunch_quote:
	ld (de),a
	inc hl
	inc de
	ld a,(hl)
	or a
	jr z,crunch_end
	cp '"'
	jr nz,crunch_quote
crunch_copy_a:
	ld a,(hl)
crunch_copy:
	ld (de),a
	inc hl
	inc de
	jr crunch_l
crunch_end:
	ld (de),a
crunch_done:
	inc de
	ex de,hl
	ld de,INBUF
	or a
	sbc hl,de
	ld b,h
	ld c,l
	ret

; The apostrophe: its three bytes need at most two more than the text has
; given up so far (a line number gives up at least one), so the remark's
; text moves up by what is missing; the line may then end on the byte past
; the buffer, never further: a remark that would go further is cut there,
; and one with no room for its three bytes at all is dropped (only a full
; line typed without a number, where a remark does nothing, gets there).
crunch_apos:
	inc hl				; HL = the remark's text
	push hl
	ld hl,INBUF+INBUFLEN-3
	or a
	sbc hl,de
	pop hl
	ld a,0
	jr c,crunch_end			; no room: the line ends here
	push de				; the three bytes' place
	inc de
	inc de
	inc de				; DE = where the text goes
	push hl
	ex de,hl
	or a
	sbc hl,de			; how far up it must go
	jr c,crunch_apos_in		; not at all: it is copied down
	jr z,crunch_apos_in
	ld b,0
	ld c,l				; BC = 1 or 2
	pop hl
	push hl
crunch_apos_z:				; HL = the text's zero
	cp (hl)
	jr z,crunch_apos_e
	inc hl
	jr crunch_apos_z
crunch_apos_e:
	push hl
	add hl,bc
	ld de,INBUF+INBUFLEN+1
	sbc hl,de
	pop hl
	jr c,crunch_apos_fits
	ld hl,INBUF+INBUFLEN		; cut so that it ends on the last byte
	sbc hl,bc			; it may use
	ld (hl),a
crunch_apos_fits:
	ld d,h
	ld e,l
	ex de,hl
	add hl,bc
	ex de,hl			; DE = the zero's new place
	pop bc				; the text's start
	push hl
	or a
	sbc hl,bc
	ld b,h
	ld c,l
	inc bc				; its length with the zero
	pop hl
	lddr
	pop de
	ld h,d
	ld l,e
	inc hl
	inc hl
	inc hl				; HL = the text, now where it goes
	jr crunch_apos_mark
crunch_apos_in:
	pop hl
	pop de
crunch_apos_mark:
	ld a,':'
	ld (de),a
	inc de
	ld a,T_REM
	ld (de),a
	inc de
	ld a,T_APOS
	ld (de),a
	inc de
	jp crunch_rest

; kwmatch: is there a keyword at HL? Carry and A = its token, HL past it;
; otherwise no carry and HL unchanged.
kwmatch:
	push de
	push bc
	ld de,kwtab
	ld c,0x80
kwm_try:
	push hl
kwm_cmp:
	ld a,(de)
	and 0x7F
	cp (hl)
	jr nz,kwm_fail
	ld a,(de)
	inc de
	inc hl
	rla
	jr nc,kwm_cmp
	pop af				; matched: forget the start
	ld a,c
	pop bc
	pop de
	scf
	ret
kwm_fail:
	pop hl
kwm_skip:
	ld a,(de)
	inc de
	rla
	jr nc,kwm_skip
	inc c
	ld a,c
	cp T_LAST+1
	jr nz,kwm_try
	pop bc
	pop de
	or a
	ret
	ENDM

PRTKW	MACRO
; prtkw: print the keyword of token A.
prtkw:	push hl
	push bc
	ld hl,kwtab
	sub 0x80
	ld c,a
	cp T_LAST-0x7F
	jr c,prtkw_find
	ld a,'?'			; a byte no keyword has
	call putc
	jr prtkw_end
prtkw_find:
	ld a,c
	or a
	jr z,prtkw_show
prtkw_skip:
	ld a,(hl)
	inc hl
	rla
	jr nc,prtkw_skip
	dec c
	jr prtkw_find
prtkw_show:
	ld a,(hl)
	inc hl
	ld b,a
	and 0x7F
	cp 'a'
	jr c,prtkw_up
	and 0xDF			; the untypeable ones show in capitals
prtkw_up:
	call putc
	bit 7,b
	jr z,prtkw_show
prtkw_end:
	pop bc
	pop hl
	ret
	ENDM

KEYWORDS	MACRO
kwtab:
	db "EN",'D'+128,"FO",'R'+128,"RESE",'T'+128,"SE",'T'+128	; 80
	db "CL",'S'+128,"cM",'D'+128,"rANDO",'M'+128,"NEX",'T'+128	; 84
	db "DAT",'A'+128,"INPU",'T'+128,"DI",'M'+128,"REA",'D'+128	; 88
	db "LE",'T'+128,"GOT",'O'+128,"RU",'N'+128,"I",'F'+128		; 8C
	db "RESTOR",'E'+128,"GOSU",'B'+128,"RETUR",'N'+128,"RE",'M'+128	; 90
	db "STO",'P'+128,"ELS",'E'+128,"COP",'Y'+128,"COLO",'R'+128	; 94
	db "VERIF",'Y'+128,"dEFIN",'T'+128,"dEFSN",'G'+128,"dEFDB",'L'+128 ; 98
	db "CRU",'N'+128,"MOD",'E'+128,"SOUN",'D'+128,"rESUM",'E'+128	; 9C
	db "OU",'T'+128,"o",'N'+128,"oPE",'N'+128,"fIEL",'D'+128		; A0
	db "gE",'T'+128,"pU",'T'+128,"cLOS",'E'+128,"lOA",'D'+128	; A4
	db "mERG",'E'+128,"nAM",'E'+128,"kIL",'L'+128,"lSE",'T'+128	; A8
	db "rSE",'T'+128,"sAV",'E'+128,"sYSTE",'M'+128,"LPRIN",'T'+128	; AC
	db "dE",'F'+128,"POK",'E'+128,"PRIN",'T'+128,"CON",'T'+128	; B0
	db "LIS",'T'+128,"LLIS",'T'+128,"dELET",'E'+128,"aUT",'O'+128	; B4
	db "CLEA",'R'+128,"CLOA",'D'+128,"CSAV",'E'+128,"NE",'W'+128	; B8
	db "TAB",'('+128,"T",'O'+128,"f",'N'+128,"USIN",'G'+128		; BC
	db "vARPT",'R'+128,"US",'R'+128,"eR",'L'+128,"eR",'R'+128	; C0
	db "sTRING",'$'+128,"iNST",'R'+128,"POIN",'T'+128,"tIME",'$'+128 ; C4
	db "mE",'M'+128,"INKEY",'$'+128,"THE",'N'+128,"NO",'T'+128	; C8
	db "STE",'P'+128,'+'+128,'-'+128,'*'+128			; CC
	db '/'+128,'^'+128,"AN",'D'+128,"O",'R'+128			; D0
	db '>'+128,'='+128,'<'+128,"SG",'N'+128				; D4
	db "IN",'T'+128,"AB",'S'+128,"FR",'E'+128,"IN",'P'+128		; D8
	db "pO",'S'+128,"SQ",'R'+128,"RN",'D'+128,"LO",'G'+128		; DC
	db "EX",'P'+128,"CO",'S'+128,"SI",'N'+128,"TA",'N'+128		; E0
	db "AT",'N'+128,"PEE",'K'+128,"cV",'I'+128,"cV",'S'+128		; E4
	db "cV",'D'+128,"eO",'F'+128,"lO",'C'+128,"lO",'F'+128		; E8
	db "mKI",'$'+128,"mKS",'$'+128,"mKD",'$'+128,"cIN",'T'+128	; EC
	db "cSN",'G'+128,"cDB",'L'+128,"fI",'X'+128,"LE",'N'+128		; F0
	db "STR",'$'+128,"VA",'L'+128,"AS",'C'+128,"CHR",'$'+128		; F4
	db "LEFT",'$'+128,"RIGHT",'$'+128,"MID",'$'+128			; F8
kwtab_end:
	ENDM
