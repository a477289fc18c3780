; Tallix BASIC: the statements of the first part of the ROM.

; A FOR frame on the processor stack, from its lowest address:
;   T_FOR, variable address, step, limit, line number, text after the FOR
; A GOSUB frame: T_GOSUB, line number, text after the GOSUB.
FORSIZE	equ 12

st_end:	jp readyp

st_stop:
	jp st_stop_do

st_cls:	jp cls

st_clear:
	call nz,eval			; CLEAR n: string space comes later
	jp clearvars

st_new:	call do_new
	jp readyp

; REM and ELSE reached by a true IF: skip the rest of the line.
st_rem:	ld a,(hl)
	or a
	ret z
	inc hl
	jr st_rem

; DATA: skip to the end of the statement.
st_data:
	ld a,(hl)
	or a
	ret z
	cp ':'
	ret z
	inc hl
	cp '"'
	jr nz,st_data
st_data_q:
	ld a,(hl)
	or a
	ret z
	inc hl
	cp '"'
	jr nz,st_data_q
	jr st_data

; LET (also with the keyword left out): variable = expression.
st_let:	call getvar
	ld (FORVAR),de
	push de
	rst 0x08
	db T_EQ
	call eval
	ex (sp),hl
	ld (hl),e
	inc hl
	ld (hl),d
	pop hl
	ret

st_poke:
	call eval
	push de
	rst 0x08
	db ','
	call eval
	ld a,e
	pop de
	ld (de),a
	ret

st_out:	call eval
	push de
	rst 0x08
	db ','
	call eval
	ld a,e
	pop bc
	out (c),a
	ret

; GOTO n
st_goto:
	pop bc				; not back to newstt
	jr nc,goto_sn
	call linget
goto_de:
	call findline
	jp nc,ulerr
	jp runline
goto_sn:
	jp snerr

; RUN [n]: variables cleared, open loops forgotten.
st_run:	jr z,run_all
	jr nc,goto_sn
	call linget
	call findline
	jp nc,ulerr
	push hl
	call clearvars
	pop hl
	ld sp,(STKBASE)
	jp runline
run_all:
	call clearvars
	ld sp,(STKBASE)
	ld hl,(TXTTAB)
	ld a,(hl)
	inc hl
	or (hl)
	dec hl
	jp z,readyp
	jp runline

; GOSUB n
st_gosub:
	pop bc
	jr nc,goto_sn
	call stkchk
	call linget
	push hl				; where RETURN goes on
	ld bc,(CURLINE)
	push bc
	ld bc,T_GOSUB
	push bc
	jr goto_de

; RETURN: back after the latest GOSUB; FOR loops opened since are closed.
st_return:
	pop bc
return_l:
	ld hl,(STKBASE)
	or a
	sbc hl,sp
	jp z,rgerr
	pop bc
	ld a,c
	cp T_GOSUB
	jr z,return_found
	ld hl,FORSIZE-2			; a FOR frame: drop it
	add hl,sp
	ld sp,hl
	jr return_l
return_found:
	pop de
	ld (CURLINE),de
	pop hl
	jp newstt

; IF expression [THEN] statement or line [ELSE statement or line]
st_if:	call eval
	ld a,d
	or e
	jr z,if_false
	call chrgot
	cp T_THEN
	call z,chrget
	call chrgot
if_do:	jp c,st_goto			; a line number
	pop bc
	jp exec_stmt
if_false:				; find ELSE on this line
	ld a,(hl)
	or a
	ret z
	inc hl
	cp '"'
	jr z,if_quote
	cp T_ELSE
	jr nz,if_false
	call chrgot
	jr if_do
if_quote:
	ld a,(hl)
	or a
	ret z
	inc hl
	cp '"'
	jr nz,if_quote
	jr if_false

; FOR v = a TO b [STEP c]
st_for:	pop bc
	call st_let
	rst 0x08
	db T_TO
	call eval
	ld (FORLIM),de
	ld de,1
	call chrgot
	cp T_STEP
	jr nz,for_nostep
	call chrget
	call eval
for_nostep:
	ld (FORSTEP),de
	ld (TXTPTR),hl
	ld de,(FORVAR)			; a FOR of the same variable ends
	call forfind
	jr nz,for_push
	ld bc,FORSIZE
	add hl,bc
	ld sp,hl
for_push:
	ld hl,(TXTPTR)
	call stkchk
	push hl				; text after the FOR
	ld bc,(CURLINE)
	push bc
	ld bc,(FORLIM)
	push bc
	ld bc,(FORSTEP)
	push bc
	ld bc,(FORVAR)
	push bc
	ld bc,T_FOR
	push bc
	jp newstt

; forfind: the FOR frame of variable DE (any, when DE is 0) among the
; frames above the caller. Z and HL = the frame when found; a GOSUB frame
; ends the search.
forfind:
	ld hl,2
	add hl,sp
forfind_l:
	push de
	ld de,(STKBASE)
	or a
	sbc hl,de
	add hl,de
	pop de
	jr nc,forfind_no
	ld a,(hl)
	cp T_FOR
	jr nz,forfind_no
	ld a,d
	or e
	ret z				; any loop will do
	push hl
	inc hl
	inc hl
	ld a,(hl)
	inc hl
	ld h,(hl)
	ld l,a
	or a
	sbc hl,de
	pop hl
	ret z
	ld bc,FORSIZE
	add hl,bc
	jr forfind_l
forfind_no:
	or 1
	ret

; NEXT [v[,v...]]
st_next:
	pop bc
	ld de,0
	jr z,next_any
	call getvar
next_any:
	ld (TXTPTR),hl
	call forfind
	jp nz,nferr
	ld sp,hl			; loops opened inside this one are closed
	inc hl
	inc hl
	ld e,(hl)			; variable
	inc hl
	ld d,(hl)
	inc hl
	ld c,(hl)			; step
	inc hl
	ld b,(hl)
	inc hl
	push hl				; at the limit
	ex de,hl
	ld e,(hl)
	inc hl
	ld d,(hl)			; DE = value, HL = its high byte
	push hl
	ex de,hl
	or a
	adc hl,bc
	ex de,hl
	pop hl
	jp pe,next_done_pop		; past the largest number: the loop ends
	ld (hl),d
	dec hl
	ld (hl),e
	pop hl
	ld a,(hl)
	inc hl
	ld h,(hl)
	ld l,a				; HL = limit, DE = value
	bit 7,b
	jr nz,next_down
	call scmp			; going up: ends when limit < value
	jr c,next_done
	jr next_again
next_down:
	ex de,hl			; going down: ends when value < limit
	call scmp
	jr c,next_done
next_again:
	ld hl,8				; the frame's line and text
	add hl,sp
	ld e,(hl)
	inc hl
	ld d,(hl)
	inc hl
	ld (CURLINE),de
	ld a,(hl)
	inc hl
	ld h,(hl)
	ld l,a
	jp newstt
next_done_pop:
	pop hl
next_done:
	ld hl,FORSIZE
	add hl,sp
	ld sp,hl
	ld hl,(TXTPTR)
	call chrgot
	cp ','
	jp nz,newstt
	call chrget
	call getvar
	jr next_any

; PRINT [@ n,] items separated by ; and ,
st_print:
	cp '@'
	jr nz,print_next
	call chrget
	call eval
	push hl
	ld hl,0x01FF
	or a
	sbc hl,de
	jp c,fcerr
	ld hl,SCREEN
	add hl,de
	call setcursor
	pop hl
	call chrgot
	cp ','
	jr nz,print_next
	call chrget
print_item:
	jr z,print_nl
	cp T_ELSE
	jr z,print_nl
	cp '"'
	jr z,print_str
	cp ';'
	jr z,print_semi
	cp ','
	jr z,print_comma
	cp T_TAB
	jr z,print_tab
	call eval
	call prtnum
print_next:
	call chrgot
	jr print_item
print_semi:
	call chrget
	ret z
	jr print_item
print_comma:				; to the next 16-column zone
	ld a,' '
	call putc
	ld a,(CURCOL)
	and 0x0F
	jr nz,print_comma
	call chrget
	ret z
	jr print_item
print_tab:
	call chrget
	call eval
	rst 0x08
	db ')'
	ld a,d
	or a
	jp nz,fcerr
print_tab_l:
	ld a,(CURCOL)
	cp e
	jr nc,print_next
	ld a,' '
	call putc
	jr print_tab_l
print_str:
	call prstr
	jr print_next
print_nl:
	ld a,13
	jp putc

; prstr: print the quoted text at HL (HL on the opening quote).
prstr:	inc hl
	ld a,(hl)
	or a
	ret z
	cp '"'
	jr z,prstr_end
	call putc
	jr prstr
prstr_end:
	inc hl
	ret

; INPUT ["prompt";] v[,v...]: numbers typed after "? ", separated by commas.
st_input:
	cp '"'
	jr nz,input_np
	call prstr
	rst 0x08
	db ';'
input_np:
	ld (TXTPTR),hl
input_ask:
	ld a,'?'
	call putc
input_more:
	ld a,' '
	call putc
	call inline
	jp c,dobreak
	ld (INPTR),hl
	ld hl,(TXTPTR)
input_var:
	call getvar
	push hl
	push de
	ld hl,(INPTR)
	call readnum
	jr c,input_redo
	ld a,(hl)
	cp ','
	jr nz,input_end
	inc hl
input_end:
	ld (INPTR),hl
	pop hl
	ld (hl),e
	inc hl
	ld (hl),d
	pop hl
	call chrgot
	cp ','
	ret nz
	call chrget
	push hl
	ld hl,(INPTR)
	ld a,(hl)
	pop hl
	or a
	jr nz,input_var
	ld (TXTPTR),hl			; more to read: ask again with "??"
	ld a,'?'
	call putc
	jr input_ask
input_redo:
	pop de
	pop hl
	ld hl,s_redo
	call puts
	ld hl,(TXTPTR)
	jr input_ask
s_redo:	db "?REDO",13,0

; readnum: a signed whole number typed at HL into DE; carry when there is
; none, or something else follows it before a comma or the end.
readnum:
	ld a,(hl)
	cp ' '
	jr nz,readnum_sign
	inc hl
	jr readnum
readnum_sign:
	cp '-'
	push af
	jr nz,readnum_dig
	inc hl
readnum_dig:
	ld a,(hl)
	sub '0'
	cp 10
	jr nc,readnum_bad
	ld de,0
readnum_l:
	ld a,(hl)
	sub '0'
	cp 10
	jr nc,readnum_end
	push hl
	ld h,d
	ld l,e
	add hl,hl
	add hl,hl
	add hl,de
	add hl,hl
	ld e,a
	ld d,0
	add hl,de
	ex de,hl
	pop hl
	inc hl
	jr readnum_l
readnum_end:
	ld a,(hl)			; only blanks until a comma or the end
	cp ' '
	jr nz,readnum_tail
	inc hl
	jr readnum_end
readnum_tail:
	or a
	jr z,readnum_ok
	cp ','
	jr nz,readnum_bad
readnum_ok:
	pop af
	jr nz,readnum_pos
	push hl
	ex de,hl
	call negate_hl
	ex de,hl
	pop hl
readnum_pos:
	or a
	ret
readnum_bad:
	pop af
	scf
	ret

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
	jr z,list_end
	ld a,(BRKFLAG)
	or a
	jr nz,list_brk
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
list_c:	ld a,(hl)
	inc hl
	or a
	jr z,list_eol
	cp 0x80
	jr nc,list_tok
	call putc
	jr list_c
list_tok:
	call prtkw
	jr list_c
list_eol:
	call newline_force
	pop hl
	ld a,(hl)
	inc hl
	ld h,(hl)
	ld l,a
	jr list_l
list_done:
	pop hl
list_end:
	pop hl
	ret
list_brk:
	pop hl
	jp dobreak

; newline_force: end the line being printed; a line that just filled the
; row has already moved the cursor on.
newline_force:
	ld a,(CURCOL)
	or a
	ret z
	ld a,13
	jp putc
