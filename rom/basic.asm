; Tallix BASIC: the interpreter's core. The direct loop reads a line, a
; numbered line goes into the program store, anything else runs at once.
;
; Conventions, throughout the interpreter: HL is the text pointer; chrget
; steps to the next non-blank character of the text and leaves it in A, with
; Z set at the end of a statement (0 or ':') and carry set for a digit;
; expressions return their 16-bit value in DE. Statement handlers are entered
; with the character after their token in A and return to newstt; those that
; change the flow (GOTO, GOSUB, FOR, NEXT, RETURN) drop that return address.
; FOR and GOSUB keep their frames on the processor stack above STKBASE.

; ------------------------------------------------------------ text scanning

; chrget: step to the next non-blank character. chrgot: look at this one.
chrget:	inc hl
chrgot:	ld a,(hl)
	cp ':'
	ret nc				; ':' and above: not a digit (Z for ':')
	cp ' '
	jr z,chrget
	cp '0'
	ccf				; carry for '0'-'9'
	inc a
	dec a				; Z for the end of the line
	ret

; synchk (RST 08): the text must hold the byte that follows the call.
synchk:	call chrgot
	ex (sp),hl
	cp (hl)
	inc hl
	ex (sp),hl
	jp nz,snerr
	jp chrget

; cphlde (RST 18): compare HL with DE; Z when equal, carry when HL < DE.
cphlde:	ld a,h
	sub d
	ret nz
	ld a,l
	sub e
	ret

rstret:	ret

; scmp: compare HL with DE as signed numbers; Z equal, carry when HL < DE.
scmp:	ld a,h
	xor d
	jp p,scmp_same
	ld a,d				; signs differ: HL < DE when HL < 0
	cp h
	ret
scmp_same:
	ld a,h
	cp d
	ret nz
	ld a,l
	cp e
	ret

; ------------------------------------------------------------ direct loop

; readyp: show READY and read lines. Everything that ends a run comes here,
; so the processor stack is set back to its base.
readyp:	ld sp,(STKBASE)
	ei
	xor a
	ld (OUTDEV),a
	call newline
	ld hl,s_ready
	call puts
main:	ld sp,(STKBASE)
	ld hl,0xFFFF			; direct mode
	ld (CURLINE),hl
	call inline
	jr c,main
	dec hl
	call chrget
	jr z,main			; empty line
	jr nc,main_direct
	call linget			; a numbered line
	push de
	call chrgot
	call crunch
	pop de
	call store_line
	jr main
main_direct:
	call crunch
	ld hl,CRBUF
	call chrgot
	jp exec_stmt

s_ready:
	db "READY",13,0

; ------------------------------------------------------------ execution

; newstt: HL is at the end of a statement (':' or the line's 0).
newstt:	ld a,(BRKFLAG)
	or a
	jp nz,dobreak
	ld a,(hl)
	cp ':'
	jr z,newstt_next
	cp T_ELSE			; the end of a true IF's statement:
	jr z,newstt_else		; the rest of the line is the ELSE part
	or a
	jp nz,snerr
	ld a,(CURLINE+1)		; end of a line: direct text ends here
	and a
	inc a
	jr nz,newstt_line
	ld a,(CURLINE)
	inc a
	jp z,readyp
newstt_line:
	inc hl
newstt_link:				; the next line: its link, 0 at the end
	ld a,(hl)
	inc hl
	or (hl)
	jp z,readyp
	inc hl
	ld e,(hl)
	inc hl
	ld d,(hl)
	ld (CURLINE),de
newstt_next:
	call chrget
	jr exec_stmt
newstt_else:
	call st_rem
	jr newstt
; exec_stmt: run the statement at HL (A and flags as chrget left them).
exec_stmt:
	jr z,newstt			; empty statement
	ld de,newstt
	push de
	cp 0x80
	jp c,st_let			; no keyword: an assignment
	cp T_NEW+1
	jp nc,snerr
	sub 0x80
	add a,a
	ld e,a
	ld d,0
	push hl
	ld hl,stmt_table
	add hl,de
	ld e,(hl)
	inc hl
	ld d,(hl)
	pop hl
	push de
	jp chrget			; and "return" into the handler

; runline: start running the line at HL (its link must not be 0).
runline:
	ld a,(BRKFLAG)			; GOTO loops pass here, not newstt
	or a
	jp nz,dobreak
	inc hl
	inc hl
	ld e,(hl)
	inc hl
	ld d,(hl)
	ld (CURLINE),de
	call chrget
	jp exec_stmt

T_NEW	equ 0xBB

; Handlers of the statement tokens 0x80-0xBB; the ones that come with the
; second part of the ROM answer with a syntax error for now.
stmt_table:
	dw st_end,st_for,snerr,snerr,st_cls,snerr,snerr,st_next		; 80
	dw st_data,st_input,snerr,snerr,st_let,st_goto,st_run,st_if	; 88
	dw snerr,st_gosub,st_return,st_rem,st_stop,st_rem,snerr,snerr	; 90
	dw snerr,snerr,snerr,snerr,st_crun,snerr,snerr,snerr		; 98
	dw st_out,snerr,snerr,snerr,snerr,snerr,snerr,snerr		; A0
	dw snerr,snerr,snerr,snerr,snerr,snerr,snerr,snerr		; A8
	dw snerr,st_poke,st_print,snerr,st_list,snerr,snerr,snerr	; B0
	dw st_clear,st_cload,st_csave,st_new				; B8

; ------------------------------------------------------------ errors

E_NF	equ 0
E_SN	equ 1
E_RG	equ 2
E_FC	equ 3
E_OV	equ 4
E_OM	equ 5
E_UL	equ 6
E_DZ	equ 7
E_TM	equ 8
E_LD	equ 9

snerr:	ld e,E_SN
	jr error
nferr:	ld e,E_NF
	jr error
rgerr:	ld e,E_RG
	jr error
fcerr:	ld e,E_FC
	jr error
overr:	ld e,E_OV
	jr error
omerr:	ld e,E_OM
	jr error
ulerr:	ld e,E_UL
	jr error
dzerr:	ld e,E_DZ
	jr error
lderr:	ld e,E_LD
; error: report error E and go back to READY. Also used with interrupts
; off and the tape levels on the latch, so both are put right first.
error:	ld sp,(STKBASE)
	ld a,(LATCHCOPY)
	ld (LATCH),a
	ei
	push de
	call kflush
	call newline
	ld a,'?'
	call putc
	pop de
	ld hl,errmsgs
error_find:
	ld a,e
	or a
	jr z,error_show
error_skip:
	ld a,(hl)
	inc hl
	or a
	jr nz,error_skip
	dec e
	jr error_find
error_show:
	call puts
	ld hl,s_error
	call puts
	call inline_no
	jp readyp

; inline_no: " IN nnn" when a program line is running.
inline_no:
	ld hl,(CURLINE)
	ld a,h
	and l
	inc a
	ret z
	push hl
	ld hl,s_in
	call puts
	pop hl
	jp prtuint

errmsgs:
	db "NEXT WITHOUT FOR",0
	db "SYNTAX",0
	db "RETURN WITHOUT GOSUB",0
	db "FUNCTION CODE",0
	db "OVERFLOW",0
	db "OUT OF MEMORY",0
	db "UNDEFINED LINE",0
	db "DIVISION BY ZERO",0
	db "TYPE MISMATCH",0
	db "LOAD",0
s_error:
	db " ERROR",0
s_in:	db " IN ",0
s_break:
	db "BREAK",0

; dobreak: BREAK was pressed while a program ran (or STOP).
dobreak:
	call kflush
st_stop_do:
	call newline
	ld hl,s_break
	call puts
	call inline_no
	jp readyp

; ------------------------------------------------------------ numbers

; linget: read an unsigned decimal number at HL into DE (0-65535).
linget:	ld de,0
linget_l:
	call chrgot
	ret nc
	push hl
	sub '0'
	ld h,d
	ld l,e
	add hl,hl			; x2
	jr c,linget_ov
	ld b,h
	ld c,l
	add hl,hl			; x4
	jr c,linget_ov
	add hl,hl			; x8
	jr c,linget_ov
	add hl,bc			; x10
	jr c,linget_ov
	ld c,a
	ld b,0
	add hl,bc
	jr c,linget_ov
	ex de,hl
	pop hl
	inc hl
	jr linget_l
linget_ov:
	jp overr

; prtuint: print HL as an unsigned decimal number.
prtuint:
	push bc
	push de
	ld b,0				; 1 once a digit has been printed
	ld de,-10000
	call prt_digit
	ld de,-1000
	call prt_digit
	ld de,-100
	call prt_digit
	ld de,-10
	call prt_digit
	ld b,1
	ld de,-1
	call prt_digit
	pop de
	pop bc
	ret
prt_digit:
	ld a,'0'-1
prt_digit_l:
	inc a
	add hl,de
	jr c,prt_digit_l
	sbc hl,de			; one subtraction too many
	cp '0'
	jr nz,prt_digit_show
	inc b
	dec b
	ret z				; leading zero
prt_digit_show:
	ld b,1
	jp putc

; prtnum: print DE as BASIC prints numbers: sign or blank, digits, blank.
prtnum:	push hl
	ex de,hl
	ld a,' '
	bit 7,h
	jr z,prtnum_pos
	ld a,'-'
	call negate_hl
prtnum_pos:
	call putc
	call prtuint
	ld a,' '
	call putc
	pop hl
	ret

negate_hl:
	push af
	xor a
	sub l
	ld l,a
	sbc a,a
	sub h
	ld h,a
	pop af
	ret

; ------------------------------------------------------------ tokeniser

; crunch: turn the text at HL into tokens in CRBUF. Keywords become their
; token; text in quotes and after REM or DATA stays as typed; digits stay
; digits. Returns BC = the length with the closing zero.
crunch:	ld de,CRBUF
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
crunch_data:				; DATA: as typed up to ':'
	ld a,(hl)
	or a
	jr z,crunch_end
	cp ':'
	jr z,crunch_l
	ld (de),a
	inc hl
	inc de
	jr crunch_data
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
	ld de,CRBUF
	or a
	sbc hl,de
	ld b,h
	ld c,l
	ret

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

; ------------------------------------------------------------ program store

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

; store_line: put line DE with the text in CRBUF (BC bytes) into the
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
	ld a,(CRBUF)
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
	ld hl,CRBUF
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

; clearvars: forget all variables and open loops' data.
clearvars:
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

; ------------------------------------------------------------ variables

; getvar: the variable named at HL; DE = the address of its value, HL past
; the name. A variable is made (with value 0) the first time it is used.
; Entries follow the program: type (2 = integer), the name's second and
; first character, then the value.
getvar:	ld a,(hl)
	cp 'A'
	jp c,snerr
	cp 'Z'+1
	jp nc,snerr
	ld b,a
	ld c,0
getvar_name:
	inc hl
	ld a,(hl)
	cp '0'
	jr c,getvar_end
	cp '9'+1
	jr c,getvar_ch
	cp 'A'
	jr c,getvar_end
	cp 'Z'+1
	jr nc,getvar_end
getvar_ch:
	inc c				; only the first two characters count
	dec c
	jr nz,getvar_name
	ld c,a
	jr getvar_name
getvar_end:
	cp '%'				; the integer mark is allowed
	jr nz,getvar_nomark
	inc hl
getvar_nomark:
	cp '$'				; strings come with the second part
	jp z,tmerr
	push hl
	ld hl,(VARTAB)
getvar_find:
	push hl
	ld de,(ARYTAB)
	or a
	sbc hl,de
	pop hl
	jr nc,getvar_new
	ld e,(hl)			; type = length of the value
	inc hl
	ld a,(hl)
	inc hl
	cp c
	jr nz,getvar_skip
	ld a,(hl)
	cp b
	jr nz,getvar_skip
	ld a,e
	cp 2
	jr nz,getvar_skip
	inc hl
	ex de,hl
	pop hl
	ret
getvar_skip:
	inc hl
	ld d,0
	add hl,de
	jr getvar_find
getvar_new:
	push bc
	ld hl,(FRETOP)			; arrays move up five bytes
	ld bc,5
	add hl,bc
	call memchk
	ex de,hl			; DE = new top
	ld hl,(FRETOP)
	push hl
	ld bc,(ARYTAB)
	or a
	sbc hl,bc
	ld b,h
	ld c,l
	pop hl
	ld (FRETOP),de
	ld a,b
	or c
	jr z,getvar_room
	dec hl
	dec de
	lddr
getvar_room:
	ld hl,(ARYTAB)
	push hl
	ld bc,5
	add hl,bc
	ld (ARYTAB),hl
	pop hl
	pop bc
	ld (hl),2
	inc hl
	ld (hl),c
	inc hl
	ld (hl),b
	inc hl
	ld d,h
	ld e,l
	xor a
	ld (hl),a
	inc hl
	ld (hl),a
	pop hl
	ret

tmerr:	ld e,E_TM
	jp error
