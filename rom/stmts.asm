; Tallix BASIC: the statements of the first part of the ROM.

STMTS_FLOW	MACRO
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
; run_setup: what RUN does before the first line: variables cleared, the
; DATA pointer and the stacks reset. Returns to the caller.
run_setup:
	call clearvars
	pop hl
	ld sp,(STKBASE)
	jp (hl)

; run_program: run the program in memory from its first line (machine code
; that loaded a program starts it this way). Does not return.
run_program:
	ei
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

; IF expression [THEN | ,] statement or line [[:]ELSE statement or line]
; A comma may stand for THEN, and a line number after either is a GOTO. When
; the expression is false the rest of the line is searched for the ELSE
; that belongs to this IF (an IF inside has its own); without one, the line
; ends here.
st_if:	call eval
	ld a,d
	or e
	jr z,if_false
	call chrgot
	cp T_THEN
	jr z,if_skip
	cp ','
	jr nz,if_look
if_skip:
	inc hl
if_look:
	call chrgot
if_do:	jp c,st_goto			; a line number
	pop bc
	jp exec_stmt
if_false:
	ld b,0				; IFs inside this one
if_false_l:
	ld a,(hl)
	or a
	ret z
	inc hl
	cp '"'
	jr z,if_quote
	cp T_REM			; a remark ends the search
	jp z,st_rem
	cp T_IF
	jr nz,if_false_else
	inc b
if_false_else:
	cp T_ELSE
	jr nz,if_false_l
	dec b
	jp p,if_false_l			; the ELSE of an inner IF
	jr if_look
if_quote:
	ld a,(hl)
	or a
	ret z
	inc hl
	cp '"'
	jr nz,if_quote
	jr if_false_l
	ENDM

FOR_NEXT	MACRO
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
	ENDM
