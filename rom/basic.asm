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

BASIC_SCAN	MACRO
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

	ENDM

; ------------------------------------------------------------ direct loop

BASIC_LOOP	MACRO
; readyp: show READY and read lines. Everything that ends a run comes here,
; so the processor stack is set back to the command level's (CMDSP: its
; base, or below the FOR and GOSUB frames of a program that CONT can go on
; with). Does not return.
readyp:	ld sp,(CMDSP)
	call cmd_init
	call newline
	ld hl,s_ready
	call puts
	jr main

; cmdlevel: back to the command level without READY, keeping the program
; and its variables (machine-code programs return this way). Does not return.
cmdlevel:
	ld sp,(CMDSP)
	call cmd_init
main:	ld sp,(CMDSP)
	ld hl,0xFFFF			; direct mode
	ld (CURLINE),hl
	call inline
	ld a,0				; a BREAK pressed at the prompt ends
	ld (BRKFLAG),a			; there, not in the next command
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
	ld hl,INBUF-1
	jp stmt_rst

s_ready:
	db "READY",13,0

; cmd_init: output back to the screen, interrupts on.
cmd_init:
	ei
	jp con_reset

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
	jp z,prog_end
	inc hl
	ld e,(hl)
	inc hl
	ld d,(hl)
	ld (CURLINE),de
newstt_next:
	jp stmt_rst
newstt_else:
	call st_rem
	jr newstt
; exec_stmt: run the statement at HL (A and flags as chrget left them).
; Each statement of a line, a program's or a typed one, is first fetched
; by the RST 10 at 0x1D5A (stmt_rst), where an extension of BASIC hooked
; at 0x7803 finds its own words; a statement after THEN or ELSE comes here
; without it.
exec_stmt:
	jr z,newstt			; empty statement
	PACE PC_STMT
	push hl
	call str_free_temps		; the strings of the last one are done
	pop hl
	ld de,newstt
	push de
	cp 0x80
	jr nc,exec_token
	cp '&'				; the program's own statements, HL on
	jp nz,st_let			; the '&' (handlers step past it)
	jp AMPVEC
exec_token:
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
	jp nz,runline_brk
	inc hl
	inc hl
	ld e,(hl)
	inc hl
	ld d,(hl)
	ld (CURLINE),de
	jp stmt_rst

runline_brk:				; CONT goes on from the end of the line
	dec hl				; before (PROGZERO before the first)
	jp dobreak

T_NEW	equ 0xBB

; Handlers of the statement tokens 0x80-0xBB; the ones that come with the
; second part of the ROM answer with a syntax error for now.
stmt_table:
	dw st_end,st_for,st_reset,st_set,st_gcls,snerr,snerr,st_next	; 80
	dw st_data,st_input,st_dim,st_read,st_let,st_goto,st_run,st_if	; 88
	dw st_restore,st_gosub,st_return,st_rem,st_stop,st_rem,st_copy,st_color ; 90
	dw st_verify,snerr,snerr,snerr,st_crun,st_mode,st_sound,snerr	; 98
	dw st_out,snerr,snerr,snerr,snerr,snerr,snerr,snerr		; A0
	dw snerr,snerr,snerr,snerr,snerr,snerr,snerr,st_lprint		; A8
	dw snerr,st_poke,st_print,st_cont,st_list,st_llist,snerr,snerr	; B0
	dw st_clear,st_cload,st_csave,st_new				; B8

	ENDM

; ------------------------------------------------------------ errors

BASIC_ERRORS	MACRO
; nodirect: ?ILLEGAL DIRECT ERROR for a statement typed without a line
; number (INPUT reads its answer into the line buffer, where such a
; statement is being carried out). A = the character at HL again.
nodirect:
	push hl
	ld hl,(CURLINE)
	inc hl
	ld a,h
	or l
	pop hl
	jr z,iderr
	ld a,(hl)
	ret

E_NF	equ 0			; in the order of the machine's error codes
E_SN	equ 1
E_RG	equ 2
E_OD	equ 3
E_FC	equ 4
E_OV	equ 5
E_OM	equ 6
E_UL	equ 7
E_BS	equ 8
E_DD	equ 9
E_DZ	equ 10
E_ID	equ 11
E_TM	equ 12
E_OS	equ 13
E_LS	equ 14
E_ST	equ 15
E_CN	equ 16
E_LD	equ 17

; Each entry loads its number into E and skips the next entries' loads
; (0x01 is LD BC,nn, which takes the next two bytes as its operand).
nferr:	ld e,E_NF
	db 0x01
snerr:	ld e,E_SN
	db 0x01
rgerr:	ld e,E_RG
	db 0x01
oderr:	ld e,E_OD
	db 0x01
fcerr:	ld e,E_FC
	db 0x01
overr:	ld e,E_OV
	db 0x01
omerr:	ld e,E_OM
	db 0x01
ulerr:	ld e,E_UL
	db 0x01
bserr:	ld e,E_BS
	db 0x01
rderr:	ld e,E_DD
	db 0x01
dzerr:	ld e,E_DZ
	db 0x01
iderr:	ld e,E_ID
	db 0x01
tmerr:	ld e,E_TM
	db 0x01
oserr:	ld e,E_OS
	db 0x01
lserr:	ld e,E_LS
	db 0x01
sterr:	ld e,E_ST
	db 0x01
cnerr:	ld e,E_CN
	db 0x01
lderr:	ld e,E_LD
; error: report error E and go back to READY. Also used with interrupts
; off and the tape levels on the latch, so both are put right first.
error:	ld hl,(CURLINE)			; in a program: CONT cannot go on
	ld a,h
	and l
	inc a
	call nz,nocont
	ld sp,(CMDSP)
	ld a,(LATCHCOPY)
	ld (LATCH),a
	ei
	push de
	call con_reset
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

; dobreak: BREAK was pressed while a program ran, with HL at the end of a
; statement (or the text of a statement to run again) and no more than the
; program's FOR and GOSUB frames on the stack: BREAK IN n, and CONT may go
; on from HL. stop_here: the same for STOP, without forgetting typed keys.
dobreak:
	call kflush
stop_here:
	call keepcont
brk_show:
	call con_reset
	call newline
	ld hl,s_break
	call puts
	call inline_no
	jp readyp

; breaknc: BREAK where no statement can go on (tape, LIST).
breaknc:
	call kflush
	call nocont
	jr brk_show

; keepcont: in a program, remember where CONT goes on (HL) and keep the
; stack as it is for it; in a direct command, nothing. Uses A, DE.
keepcont:
	ld de,(CURLINE)
	ld a,d
	and e
	inc a
	ret z
	ld (CONTPTR),hl
	ld (CONTLINE),de
	pop de
	ld (CMDSP),sp
	push de
	ret

; prog_end: the program ran past its last line: READY, and no CONT.
prog_end:
	call nocont
	jp readyp

; nocont: forget what CONT could go on with, and the frames kept for it.
; Uses HL.
nocont:	ld hl,(STKBASE)
	ld (CMDSP),hl
	ld hl,0
	ld (CONTPTR),hl
	ret

	ENDM

; ------------------------------------------------------------ numbers

BASIC_NUMBERS	MACRO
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

; negate_hl: HL = -HL. Keeps all other registers.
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
	ENDM

ERROR_TEXT	MACRO
; The errors' names, in the order of their numbers.
errmsgs:
	db "NEXT WITHOUT FOR",0
	db "SYNTAX",0
	db "RETURN WITHOUT GOSUB",0
	db "OUT OF DATA",0
	db "FUNCTION CODE",0
	db "OVERFLOW",0
	db "OUT OF MEMORY",0
	db "UNDEFINED STATEMENT",0
	db "BAD SUBSCRIPT",0
	db "REDIMENSIONED ARRAY",0
	db "DIVISION BY ZERO",0
	db "ILLEGAL DIRECT",0
	db "TYPE MISMATCH",0
	db "OUT OF STRING SPACE",0
	db "STRING TOO LONG",0
	db "FORMULA TOO COMPLEX",0
	db "CAN'T CONTINUE",0
	db "LOAD",0
s_error:
	db " ERROR",0
s_in:	db " IN ",0
s_break:
	db "BREAK",0
	ENDM
