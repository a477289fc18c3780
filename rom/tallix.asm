; Tallix BASIC: our own free ROM for the VZ computer, 16 KB at 0x0000-0x3FFF.
;
; This is the layout: it places every fixed address and the code between
; them. Some addresses are fixed because the emulator watches them (reset,
; the interrupt, three places of the cassette save), the others because
; machine-code programs written for the machine call them; each of those
; holds a jump into our routine (or, where it is tiny, the routine itself).
;
; The code lives in pieces (one MACRO per group of routines, in the file of
; its subsystem), so that the stretches between the fixed addresses can be
; filled. Each stretch ends with a check that fails the build, naming the
; stretch, when its code runs into the next fixed address. The assembler's
; symbol file is the map of what lies where.

	include "sysvars.asm"
	include "pace.asm"

	include "start.asm"
	include "screen.asm"
	include "editor.asm"
	include "keyboard.asm"
	include "basic.asm"
	include "tokens.asm"
	include "program.asm"
	include "vars.asm"
	include "expr.asm"
	include "stmts.asm"
	include "print.asm"
	include "tape.asm"
	include "double.asm"
	include "float.asm"

; ---------------------------------------------------------------- 0x0000
	org 0x0000
reset:	di
	jp start

	org 0x0008			; RST 08 ... 30 go through RAM, so that
rst08:	jp RSTVEC+0			; programs can redirect them
	org 0x0010
rst10:	jp RSTVEC+3
	org 0x0018
rst18:	jp RSTVEC+6
	org 0x0020
rst20:	jp RSTVEC+9
	org 0x0028
rst28:	jp RSTVEC+12
	org 0x002B			; scan the keyboard once: A = key or 0,
scan2_entry:				; 1 for BREAK
	jp pollkey
	org 0x0030
rst30:	jp RSTVEC+15
	org 0x0038			; IM 1: the frame interrupt, every 20 ms,
rst38:	jp irq				; straight to ours: games overwrite the
					; RAM vectors and still wait for 0x787D

	org 0x0049			; wait for a key: A
waitkey_entry:
	jp waitkey

	org 0x0060			; delay: BC loops; returns with BC = 0
delay_entry:
	dec bc
	ld a,b
	or c
	jr nz,delay_entry
	ret

	org 0x0066			; NMI: nothing raises it
nmi:	retn

; ---------------------------------------------------------------- stretches
; Each stretch runs from the end of one fixed entry to the next one.

; 0x0068-0x01C8: start-up, text scanning, reading keys
	START
	BASIC_SCAN
	KBD_READ
	IF $ > 0x01C9
	.ERROR stretch 0x0068 (start-up) overruns 0x01C9
	ENDIF

	org 0x01C9			; clear the screen, home the cursor
cls_entry:
	jp cls

	org 0x01D3			; stir the random numbers' seed
reseed_entry:
	jp rnd_stir

; 0x01D6-0x0329: screen output
	SCREEN_OUT
	IF $ > 0x032A
	.ERROR stretch 0x01CC (screen output) overruns 0x032A
	ENDIF

; outc: the character in A to the output device (OUTDEV: 0 the screen, 1
; the printer). Registers: as the device's routine leaves them.
	org 0x032A
outc:	push af
	ld a,(OUTDEV)
	dec a
	jr z,outc_printer
	pop af
	jp putc_scr
outc_printer:
	pop af
	jp lprc
	IF $ > 0x033A
	.ERROR outc overruns 0x033A
	ENDIF

	org 0x033A			; print the character in A, registers kept
putc_entry:
	jp putc_scr

; 0x033D-0x039B: characters to screen codes and back
	SCREEN_CODES
	IF $ > 0x039C
	.ERROR stretch 0x033D (screen codes) overruns 0x039C
	ENDIF

	org 0x039C			; the character in A to the printer
lprc_entry:
	jp lprc

; 0x039F-0x0539: the editor, the frame interrupt
	EDITOR
	KBD_IRQ
	IF $ > 0x053A
	.ERROR stretch 0x039F (editor, interrupt) overruns 0x053A
	ENDIF

	org 0x053A			; read a line with the editor: HL = the
line_entry:				; text at 0x79E8, carry after BREAK
	jp inline

; 0x053D-0x058C: the keyboard scan
	KBD_SCAN
	IF $ > 0x058D
	.ERROR stretch 0x053D (keyboard scan) overruns 0x058D
	ENDIF

	org 0x058D			; the character in A to the printer
lpr_a_entry:
	jp lprc
	org 0x0591			; the character in C to the printer
lpr_c_entry:
	ld a,c
	jp lprc

; 0x0595-0x06CB: the keys, whole numbers, doubles compared
	KBD_KEYS
	BASIC_NUMBERS
	DBL_CMP
	IF $ > 0x06CC
	.ERROR stretch 0x0595 (keys, numbers) overruns 0x06CC
	ENDIF

	org 0x06CC			; back to the command level, no READY
cmd_entry:
	jp cmdlevel

; 0x06CF-0x09B3: the interpreter's loop and its errors, new variables, doubles in
; the evaluator
	BASIC_LOOP
	BASIC_ERRORS
	VARIABLES_MAKE
	DBL_EV
	IF $ > 0x09B4
	.ERROR stretch 0x06CF (interpreter loop) overruns 0x09B4
	ENDIF

	org 0x09B4			; the accumulator <- BCDE
fac_bcde_entry:
	jp fp_ld_fac_bcde

; 0x09B7-0x0A7E: variables, the cassette load's messages
	VARIABLES
	TAPE_LOAD_TAIL
	IF $ > 0x0A7F
	.ERROR stretch 0x09B7 (variables) overruns 0x0A7F
	ENDIF

	org 0x0A7F			; the accumulator as an integer in HL (a
fac_int_entry:				; USR routine's argument)
	jp fac_int

	org 0x0A9D			; mark the accumulator's value an integer
int_type_entry:
	ld a,2
	ld (VALTYPE),a
	ret

; 0x0AA3-0x0E64: the tokeniser and the program store
	KEYWORDS
	CRUNCH
	PROGRAM_STORE
	IF $ > 0x0E65
	.ERROR stretch 0x0AA3 (tokeniser, program store) overruns 0x0E65
	ENDIF

	org 0x0E65			; the number written at HL into the accumulator
num_parse_entry:
	jp num_parse

; 0x0E68-0x0FAE: LIST, keywords shown
	LIST_STMT
	PRTKW
	IF $ > 0x0FAF
	.ERROR stretch 0x0E68 (LIST) overruns 0x0FAF
	ENDIF

	org 0x0FAF			; print HL as an unsigned decimal number
prtuint_entry:
	jp prtuint

	org 0x0FBD			; the accumulator as text at 0x7930, HL = its
num_text_entry:				; address (0x0FBE is the same without the
	xor a				; format in A)
	jp num_format

; 0x0FC1-0x132E: expressions, the screen's two-row lines
	EXPR
	OPERAND
	SCREEN_LINES
	IF $ > 0x132F
	.ERROR stretch 0x0FC1 (expressions) overruns 0x132F
	ENDIF

	org 0x132F			; integer in the accumulator to text at HL
int_text_entry:
	jp int_text

; 0x1332-0x14C8: conversions, the string operands
	CONVERT
	STR_OPERANDS
	IF $ > 0x14C9
	.ERROR stretch 0x1332 (conversions) overruns 0x14C9
	ENDIF

	org 0x14C9			; RND of the accumulator, into it
rnd_entry:
	call fac_sng
	jp fn_rnd

; 0x14CF-0x1996: statements, PRINT, the cassette statements
	FOR_NEXT
	STMTS_FLOW
	PRINT_STMT
	TAPE_STMTS
	TAPE_SAVE
	IF $ > 0x1997
	.ERROR stretch 0x14CF (statements) overruns 0x1997
	ENDIF

	org 0x1997			; ?SYNTAX ERROR: where a disk system sends
syntax_entry:				; its syntax errors
	jp snerr

; 0x199A-0x19AD: machine code from tape started
	TAPE_CODE_START
	IF $ > 0x19AE
	.ERROR stretch 0x199A (machine code from tape) overruns 0x19AE
	ENDIF

	org 0x19AE			; run the program in memory
run_entry:
	jp run_program

; 0x19B1-0x1A18: pacing
	PACING
	IF $ > 0x1A19
	.ERROR stretch 0x19B1 (pacing) overruns 0x1A19
	ENDIF

	org 0x1A19			; READY: BASIC's command level
ready_entry:
	jp readyp

; 0x1A1C-0x1AF7: the cassette save's body, insert on the screen
	TAPE_SAVE_PARTS
	SCREEN_INSERT
	IF $ > 0x1AF8
	.ERROR stretch 0x1A1C (tape save) overruns 0x1AF8
	ENDIF

	org 0x1AF8			; relink the program's lines
relink_entry:
	jp relink_end

	org 0x1B2C			; find line DE: BC = its address, carry
findline_entry:				; when it is there (else the line after)
	call findline
	ld b,h
	ld c,l
	ret

	org 0x1B49			; NEW (both entries)
new_entry:
	jp do_new
	org 0x1B4D
new2_entry:
	jp do_new

	org 0x1B5D			; RUN's set-up: variables and stacks cleared
run_setup_entry:
	jp run_setup

; 0x1B60-0x1BB2: memory checked, variables cleared, NEW
	PROGRAM_CLEAR
	IF $ > 0x1BB3
	.ERROR stretch 0x1B60 (clearing) overruns 0x1BB3
	ENDIF

; qinline: read a line after a "? " prompt into INBUF (0x79E8); HL = INBUF
; - 1, carry when it was abandoned with BREAK. 0x1BBD reads the line alone,
; for programs that print their own prompt first. Uses all registers.
	org 0x1BB3
qinline:
	ld a,'?'
	call putc
	ld a,' '
	call putc
	IF $ != 0x1BBD
	.ERROR the prompt of 0x1BB3 must end at 0x1BBD
	ENDIF
qinline_line:
	call inline
	dec hl
	ret

; 0x1BC2-0x1C95: receiving bits and bytes from tape
	TAPE_RX
	IF $ > 0x1C96
	.ERROR stretch 0x1BC2 (tape bits) overruns 0x1C96
	ENDIF

	org 0x1C96			; the syntax check behind RST 08
synchk_entry:
	jp synchk

; 0x1C99-0x1D1D: the cassette load
	TAPE_LOAD
	IF $ > 0x1D1E
	.ERROR stretch 0x1C99 (tape load) overruns 0x1D1E
	ENDIF

	org 0x1D1E			; the interpreter's next statement at HL:
nextstmt_entry:				; pushed before 0x1B5D, it starts the
	ei				; program
	jp newstt

; 0x1D22-0x1D59: the end of the cassette load
	TAPE_LOAD_END
	IF $ > 0x1D5A
	.ERROR stretch 0x1D22 (tape load) overruns 0x1D5A
	ENDIF

; stmt_rst: fetch the first character of the statement after HL and run
; it. Every statement of a line starts here, so an extension of BASIC that
; hooks RST 10 at 0x7803 sees its return address 0x1D5B and can take words
; of its own.
	org 0x1D5A
stmt_rst:
	rst 0x10
	jp exec_stmt

; 0x1D5E-0x1D77: the interpreter's parts a disk system's data files use
; (PR# writes values as PRINT does, IN# reads them into variables as INPUT
; does): five jumps in a row, the rest free.
	org 0x1D5E			; the expression at HL into the FAC, of
dos_eval_entry:				; any type (VALTYPE), HL after it
	jp eval
	org 0x1D61			; the variable named at HL: DE its value,
dos_getvar_entry:			; A its type, HL after the name
	jp getvar
	org 0x1D64			; the FAC, converted to type A, into the
dos_assign_entry:			; variable whose value is at DE
	jp assign
	org 0x1D67			; the FAC's string used up: A its length,
dos_strfree_entry:			; DE its text
	jp str_facfree
	org 0x1D6A			; a new string of A bytes copied from HL
dos_strnew_entry:			; (outside string space) into the FAC
	jp str_new
	IF $ > 0x1D78
	.ERROR stretch 0x1D6D overruns 0x1D78
	ENDIF

	org 0x1D78			; next non-blank character after HL
chrget_entry:
	jp chrget

; 0x1D7B-0x1D9F: INPUT's texts
	INPUT_TEXTS
	IF $ > 0x1DA0
	.ERROR stretch 0x1D7B (INPUT's texts) overruns 0x1DA0
	ENDIF

	org 0x1DA0			; BREAK where no statement can go on: where
break2_entry:				; a disk system sends its BREAK
	jp breaknc

; 0x1DA3-0x1E59: INPUT
	INPUT_STMT
	IF $ > 0x1E5A
	.ERROR stretch 0x1DA3 (INPUT) overruns 0x1E5A
	ENDIF

	org 0x1E5A			; decimal number at HL into DE
linget_entry:
	jp linget

; 0x1E5D-0x1E82: moves of 4-byte numbers
	FP_MOVES
	IF $ > 0x1E83
	.ERROR stretch 0x1E5D (moves) overruns 0x1E83
	ENDIF

	org 0x1E83			; CLEAR with DE bytes of string space
clear_entry:
	jp clear_de

; 0x1E86-0x27C5: the number routines: arithmetic, conversions, number text;
; at the end double precision (double.asm: INT, digits)
	FLOAT
	include "numio.asm"
	DBL_INT
	DBL_DIV10
	IF $ > 0x27C6
	.ERROR stretch 0x1E5D (float) overruns 0x27C6
	ENDIF

	org 0x27C6			; programs call it as USR(0) and throw the
harmless_entry:				; result away
	ret

; 0x27C7-0x28A6: double precision (double.asm: writing, shifts, moves)
	DBL_WRITE
	DBL_SHR
	DBL_MOVES
	IF $ > 0x28A7
	.ERROR stretch 0x27C7 (doubles) overruns 0x28A7
	ENDIF

	org 0x28A7			; print the zero-terminated string at HL
puts_entry:
	jp puts

; 0x28AA-0x2B00: the graphics statements, the printer, the evaluator's push
; of a double
	include "graphics.asm"
	include "printer.asm"
	DBL_PUSHLO
	IF $ > 0x2B01
	.ERROR stretch 0x28AA (graphics, printer) overruns 0x2B01
	ENDIF

	org 0x2B01			; the expression after HL (0x2B01) or at HL
eval_next_entry:			; (0x2B02) into DE, as an integer
	rst 0x10
eval_int_entry:
	jp eval_int

; 0x2B05-0x2B74: the tape's name, the evaluator's double operators
	TAPE_NAME
	DBL_EV_OP
	IF $ > 0x2B75
	.ERROR stretch 0x2B05 (tape name) overruns 0x2B75
	ENDIF

	org 0x2B75			; print the zero-terminated string at HL
puts2_entry:
	jp puts

	org 0x2B7E			; one program line's text, expanded, into
expand_entry:				; the line buffer
	jp expand_line

; 0x2B81-0x2ED4: the speaker, VERIFY, DATA and READ, double + - and x
	include "sound.asm"
	include "verify.asm"
	DATA_READ
	DBL_ADD
	DBL_MUL
	IF $ > 0x2ED5
	.ERROR stretch 0x2B81 (sound, verify) overruns 0x2ED5
	ENDIF

	org 0x2ED5			; the end of the frame interrupt: a hook
irq_exit:				; that dropped its own return address
	call kframe			; comes here too
	pop hl
	pop de
	pop bc
	pop af
	ei
	reti

	org 0x2EF4			; scan the keyboard once: A = key or 0
scan_entry:
	jp pollkey

; 0x2EF7-0x344F: the string engine, the error messages, double / and rounding
	include "strings.asm"
	ERROR_TEXT
	DBL_DIV
	DBL_NORM
	IF $ > 0x3450
	.ERROR stretch 0x2EF7 (strings) overruns 0x3450
	ENDIF

	org 0x3450			; the key-click beep
beep_entry:
	jp beep
	org 0x345C			; a tone: HL half-period, BC cycles
tone_entry:
	jp tone
	org 0x3469			; one cycle of a tone: D latch, HL half-period
tone_cycle_entry:
	jp tone_cycle

; 0x346C-0x34C1: doubles scaled by powers of ten
	DBL_SCALE
	IF $ > 0x34C2
	.ERROR stretch 0x346C (doubles) overruns 0x34C2
	ENDIF

; The cassette save passes these three places; the emulator watches them.
	org 0x34C2			; start address, end address, data, sum:
SAVE_BODY_AT:				; the emulator counts no time from here ...
	jp save_body

; 0x34C5-0x3507: doubles (nothing of the save runs here)
	DBL_PREP
	DBL_MUL10
	IF $ > 0x3508
	.ERROR stretch 0x34C5 (doubles) overruns 0x3508
	ENDIF
	org 0x3508			; ... to here, where the trailer starts
SAVE_TRAILER_AT:
	jp save_trailer

; 0x350B-0x3574: doubles
	DBL_ZERO
	DBL_SHIFT
	DBL_CONV
	IF $ > 0x3575
	.ERROR stretch 0x350B (doubles) overruns 0x3575
	ENDIF
	org 0x3575			; leader and sync sent, the type in C: the
SAVE_TYPE_AT:				; emulator writes the .VZ file here
	jp save_type

; 0x3578-0x358B: doubles
	DBL_NPV
	IF $ > 0x358C
	.ERROR stretch 0x3578 (doubles) overruns 0x358C
	ENDIF

	org 0x358C			; the quoted name at HL into the tape name
tapename_entry:				; buffer
	jp tapename

; 0x358F-0x3AE7: the numeric functions, the disk system's ROM looked for
	include "fmath.asm"
	DOS_PROBE
	IF $ > 0x3AE8
	.ERROR stretch 0x358F (functions) overruns 0x3AE8
	ENDIF

	org 0x3AE8			; BREAK held now: carry; keeps B and HL
break_test_entry:
	call testbreak
	ret z
	scf
	ret
	org 0x3AFD			; stop with BREAK
break_entry:
	jp breaknc

; 0x3B00-0x3FFE: arrays, PRINT USING, reading doubles
	ARRAYS
	USING_STMT
	DBL_READ

	IF $ > 0x3FFF
	.ERROR stretch 0x3578 (functions) overruns 0x3FFF
	ENDIF
	org 0x3FFF
	db 0xFF
