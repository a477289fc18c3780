; Tallix BASIC: the statements that set variables and steer the program.
;
; FOR and GOSUB keep their frames on the processor stack above STKBASE.
; A FOR frame, from its lowest address: T_FOR; the variable's type in bits
; 0-3 with the sign of the step in bits 4-7 (0x10 up, 0xF0 down, 0 none);
; the variable's address; the step and the limit, 4 bytes each in the
; variable's type (an integer in the first two); the line number; the text
; after the FOR. A GOSUB frame: T_GOSUB, the line number, the text after it.
FORSIZE	equ 16

STMTS_FLOW	MACRO

; END: back to READY; CONT goes on after it.
st_end:	pop bc
	call keepcont
	jp readyp

; STOP: BREAK IN n; CONT goes on after it.
st_stop:
	pop bc
	jp stop_here

st_cls:	jp cls

; CLEAR [n]: variables, arrays and strings forgotten, open loops and
; subroutines too; with n, string space is the top n bytes of memory below
; MEMTOP (which programs lower to keep machine code above BASIC), and the
; processor stack starts below it.
st_clear:
	jr z,clear_do
	call eval_int
	call clear_size
clear_do:
	pop bc				; (newstt)
	push hl
	call clearvars
	pop hl
	ld sp,(STKBASE)
	jp newstt

; clear_de: CLEAR with DE bytes of string space, for machine code (0x1E83):
; the same as CLEAR n, but it returns to its caller on the new stack.
; Keeps HL; uses AF, BC, DE.
clear_de:
	call clear_size
	pop bc				; the caller
	push hl
	call clearvars
	pop hl
	ld sp,(STKBASE)
	push bc
	ret

; clear_size: string space of DE bytes below MEMTOP, the processor stack
; below it; ?OUT OF MEMORY ERROR when the program would have no room left.
; Keeps HL.
clear_size:
	push hl
	ld hl,(MEMTOP)
	or a
	sbc hl,de
	jp c,omerr
	push hl
	ld de,(VARTAB)
	ld hl,128			; room for the stack above the program
	add hl,de
	pop de
	ex de,hl
	rst 0x18
	jp c,omerr
	ld (STRBOT),hl
	ld (STKBASE),hl
	pop hl
	ret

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

; LET (also with the keyword left out): variable = expression. Returns
; DE = the variable's value address, A = its type.
st_let:	call getvar
	push de
	push af
	rst 0x08
	db T_EQ
	call eval
	pop af
	pop de
; assign: the FAC, converted to type A, into the variable value at DE (a
; string into its descriptor through the string routines). Keeps HL, DE
; and A; uses BC.
assign:	cp 3
	jr nz,assign_num
	push af
	push de
	call str_assign
	pop de
	pop af
	ret
assign_num:
	push af
	push de
	call fac_conv
	pop de
	pop af
	push af
	push de
	push hl
	ld hl,FACLO
	cp 8
	jr nz,assign_copy
	ld hl,FAC			; a double: all eight bytes
assign_copy:
	ld c,a
	ld b,0
	ldir
	pop hl
	pop de
	pop af
	ret

; POKE address,value
st_poke:
	PACE PC_POKE
	call eval_addr
	push de
	rst 0x08
	db ','
	call eval_byte
	pop de
	ld (de),a
	ret

; OUT port,value
st_out:	call eval_byte
	push af
	rst 0x08
	db ','
	call eval_byte
	pop bc
	ld c,b
	out (c),a
	ret

; GOTO n
st_goto:
	PACE PC_LINE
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
; DATA pointer and the stacks reset, and a program running, before its
; first line: HL = the zero before it, so that the next statement
; (0x1D1E, which programs push before calling this at 0x1B5D) is the
; program's first. Returns to the caller. Uses all registers.
run_setup:
	call clearvars
	pop de
	ld sp,(STKBASE)
	ld hl,0
	ld (CURLINE),hl
	ld hl,(TXTTAB)
	dec hl
	push de
	ret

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
	PACE PC_GOSUB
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
	call fac_true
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
; FOR v = start TO limit [STEP step]: the variable gets the start value; the
; frame keeps the limit and the step (1 when not given) in the variable's
; type. A loop of the same variable that is still open ends. The body runs
; at least once: NEXT decides.
st_for:	PACE PC_FOR
	pop bc				; not back to newstt
	call st_let
	ld (FORVAR),de
	ld (FORTYPE),a
	rst 0x08
	db T_TO
	call eval
	ld a,(FORTYPE)
	call fac_conv
	ld de,(FACLO)
	ld (FORLIM),de
	ld de,(FACHI)
	ld (FORLIM+2),de
	call chrgot
	cp T_STEP
	jr nz,for_one
	call chrget
	call eval
	jr for_step
for_one:
	push hl
	ld hl,1
	call int_hl
	pop hl
for_step:
	ld a,(FORTYPE)
	call fac_conv
	push hl
	ld a,(FORTYPE)
	cp 2
	jr nz,for_sign_sng
	ld hl,(FACLO)
	ld a,h
	or l
	jr z,for_sign
	ld a,h
	rla
	sbc a,a
	or 1
	jr for_sign
for_sign_sng:
	call fp_sign
for_sign:				; 1, 0 or 0xFF into bits 4-7
	rlca
	rlca
	rlca
	rlca
	and 0xF0
	ld hl,FORTYPE
	or (hl)
	ld (hl),a
	pop hl
	ld (TXTPTR),hl
	ld de,(FORVAR)
	call forfind
	jr nz,for_push
	ld bc,FORSIZE
	add hl,bc
	ld sp,hl
for_push:
	ld hl,(TXTPTR)
	call stkchk
	push hl				; the text after the FOR
	ld hl,(CURLINE)
	push hl
	ld hl,(FORLIM+2)
	push hl
	ld hl,(FORLIM)
	push hl
	ld hl,(FACHI)			; the step
	push hl
	ld hl,(FACLO)
	push hl
	ld hl,(FORVAR)
	push hl
	ld a,(FORTYPE)
	ld h,a
	ld l,T_FOR
	push hl
	ld hl,(TXTPTR)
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

; NEXT [v[,v...]]: the variable steps on, and the loop goes round again
; unless the variable has passed the limit in the direction of the step.
; Without a name, the innermost loop.
st_next:
	PACE PC_NEXT
	pop bc
	ld de,0
	jr z,next_any
next_var:
	call getvar
next_any:
	ld (TXTPTR),hl
	call forfind
	jp nz,nferr
	ld sp,hl			; loops opened inside this one end
	inc hl
	ld a,(hl)
	ld (FORTYPE),a
	inc hl
	ld e,(hl)
	inc hl
	ld d,(hl)			; DE = the variable
	inc hl				; HL = the step
	and 0x0F
	cp 2
	jr z,next_int
	cp 8
	jr nz,next_sng
	xor a				; a double counts in single precision:
	ld b,4				; its four low bytes 0, its single part
next_low:				; stepped
	ld (de),a
	inc de
	djnz next_low
next_sng:
	push de
	push hl
	ex de,hl
	call fp_ld_fac_hl
	pop hl
	call fp_ld_bcde_hl
	call fp_add
	pop hl
	call fp_st_fac_hl
	ld hl,8				; the limit
	add hl,sp
	call fp_ld_bcde_hl
	call fp_cmp			; A: 1 above, 0 at, 0xFF below the limit
	jr next_test
next_int:
	ld c,(hl)
	inc hl
	ld b,(hl)			; BC = the step
	ex de,hl
	ld e,(hl)
	inc hl
	ld d,(hl)			; DE = the value
	push hl
	ex de,hl
	or a
	adc hl,bc
	jp pe,overr
	ex de,hl
	pop hl
	ld (hl),d
	dec hl
	ld (hl),e
	ld hl,8
	add hl,sp
	ld a,(hl)
	inc hl
	ld h,(hl)
	ld l,a				; HL = the limit
	ex de,hl
	call scmp			; the value against it
	ld a,0
	jr z,next_test
	ld a,0xFF
	jr c,next_test
	ld a,1
next_test:
	ld b,a
	ld a,(FORTYPE)			; the step's sign: 1, 0 or 0xFF
	sra a
	sra a
	sra a
	sra a
	cp b
	jr z,next_done
	ld hl,12			; round again: the frame's line and text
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
next_done:
	ld hl,FORSIZE
	add hl,sp
	ld sp,hl
	ld hl,(TXTPTR)
	call chrgot
	cp ','
	jp nz,newstt
	call chrget
	jp next_var
	ENDM

DATA_READ	MACRO
; READ v[,v...]: each variable gets the next item of the program's DATA
; statements, taken in order from DATPTR (the separator before the next
; item, or the end of a DATA statement). A string item is in quotes or runs
; to the next comma or colon. An item that is not a number for a numeric
; variable is ?SYNTAX ERROR in the DATA line; past the last item, ?OUT OF
; DATA ERROR.
st_read:
	call getvar
	push hl
	push de
	push af
	ld hl,(DATPTR)
	ld a,(hl)
	cp ','
	call nz,data_find
	inc hl
	call skipsp
	pop af
	push af
	cp 3
	jr z,read_str
	call num_parse_v
	jr nc,read_num
	ld a,(hl)
	call data_end			; no number at all: an empty item is 0
	jr nz,read_bad
	push hl
	ld hl,0
	call int_hl
	pop hl
read_num:
	call skipsp
	call data_end
	jr nz,read_bad
read_set:
	ld (DATPTR),hl
	pop af
	pop de
	call assign
	pop hl
	call chrgot
	cp ','
	ret nz
	call chrget
	jr st_read
read_bad:
	ld hl,(DATLINE)			; the error is in the DATA line
	ld (CURLINE),hl
	jp snerr
read_str:
	ld bc,','*256+':'
	call str_item
	jr read_num

; data_end: Z when A ends a DATA item (',', ':' or the line's end).
data_end:
	or a
	ret z
	cp ','
	ret z
	cp ':'
	ret

; data_find: the next DATA statement from HL on: HL = its token, DATLINE =
; its line. Quoted text and remarks are passed over; at the program's end,
; ?OUT OF DATA ERROR. Uses A, DE.
data_find:
	ld a,(hl)
	or a
	jr nz,df_stmt
	inc hl				; a line's end: the next line's link
	ld a,(hl)
	inc hl
	or (hl)
	jp z,oderr
	inc hl
	ld e,(hl)
	inc hl
	ld d,(hl)
	ld (DATLINE),de
df_next:
	inc hl
	jr data_find
df_stmt:
	cp T_DATA
	ret z
	cp T_REM
	jr z,df_rem
	cp '"'
	jr nz,df_next
df_quote:
	inc hl
	ld a,(hl)
	or a
	jr z,data_find
	cp '"'
	jr nz,df_quote
	jr df_next
df_rem:	inc hl
	ld a,(hl)
	or a
	jr nz,df_rem
	jr data_find

; RESTORE: READ starts again at the program's first DATA item.
st_restore:
	ld de,(TXTTAB)
	dec de
	ld (DATPTR),de
	ret

; CONT: the program goes on where STOP, END or BREAK left it, with its FOR
; and GOSUB frames; ?CAN'T CONTINUE ERROR after an edit, an error, RUN,
; CLEAR or NEW, or when it ran to its end.
st_cont:
	ld hl,(CONTPTR)
	ld a,h
	or l
	jp z,cnerr
	ld de,(CONTLINE)
	ld (CURLINE),de
	ld sp,(CMDSP)
	call chrgot
	jp exec_stmt
	ENDM
