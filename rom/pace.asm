; Tallix BASIC at the machine's own speed.
;
; Programs written for the machine were tuned to the speed of its BASIC:
; games move their figures in BASIC loops and wait with FOR I=1 TO 300:NEXT.
; Our interpreter does the same work in fewer cycles, so the default build
; (PACED = 1) makes each kind of work that programs lean on take about as
; long as on the machine: it adds the cycles of the table below to its own
; work. The fast build (PACED = 0, --basic-speed fast) leaves them out; both
; give the same results, only later or sooner. Tape, SOUND, the key click
; and the editor are timed by loops of their own and stay as they are.
;
; What the figures were fitted to (bench/basic_bench runs each of them):
; - Demos a user of the machine timed in 1986 with a stopwatch, from the
;   start of one SOUND 10,1 beep to the start of the next, after MODE(1),
;   the inner lines indented: 2,048 POKEs into the screen,
;     FOR I=28672 TO 30719 / POKE I,170 / NEXT I              11.4 s (POKE)
;     the same with I%                                         8.8 s (POKE%)
;     the same with I% from ST% to EN% and V% for 170          9.0 s (POKEV%)
;   and 8,192 SETs in two loops,
;     FOR V%=0 TO 63 / FOR H%=0 TO 127 / SET (H%,V%) / NEXT H% / NEXT V%
;                                                             43.7 s (SET%)
;     the same with H and V, and a remark (::REM ...) after
;     each FOR and the SET                                   57.6 s (SET)
; - A game's "10 seconds": 1,301 turns of Y$=INKEY$:IF Y$="" THEN with a
;   NEXT, which took 9.0 s with the pacing fitted to the family and 10 s on
;   the machine (GAME: THEN jumps over the game's other lines to the NEXT).
;   INKEY$ itself takes no more time: the statements, the variable and the
;   NEXT of the turn, paced as the demos fix them, bring the timer to 10.6 s.
; - The PCW benchmarks and an Ahl-style program against the times of the
;   BASIC family the machine's BASIC descends from, at this clock: the
;   arithmetic, the functions, numbers read from the text and jumps, which
;   the timings above leave alone. Programs of the time that are mostly
;   arithmetic take only a little longer on the machine than here; it is
;   its statements, loops, variables, POKE and SET that are slow.
; Each figure says which of these fixed it, the others as they were; the
; figures are rounded (and take in the frame interrupt's share of a turn).

; The cycles each kind of work adds (at 3,549 cycles a millisecond). A
; figure at or below PACE_OWN adds nothing; the operators' figures must be
; above it.
PC_STMT		equ 800		; every statement carried out. SET against
				; SET%: what the machine's difference has
				; over ours, on the two remark statements
PC_VAR		equ 520		; a variable looked up. POKEV% against POKE%:
				; V% in place of the number 170
PC_ADDR		equ 2620	; a single or double made an address (POKE,
				; PEEK, USR). POKE against POKE%: what the
				; machine's difference has over ours
PC_NEXT		equ 2300	; one NEXT. POKE% with PC_POKE: its turn
				; takes the machine 2.03 times as long as
				; ours without the two, and so does each of
				; its lines, POKE I%,170 and NEXT I%
PC_POKE		equ 4100	; a POKE. POKE% with PC_NEXT
PC_SET		equ 6900	; a point found (SET, RESET, POINT). SET%

; The family's figures: it reads numbers in the text slowly, jumps by
; searching lines, and works out SQR and ^ by LOG and EXP; our FOR and
; GOSUB are already as slow as its.
PC_LINE		equ 3500	; a jump to a line (GOTO, IF ... THEN n)
PC_NUM		equ 900		; a number read from the text (or INPUT, DATA)
PC_ADD		equ 600		; + and -
PC_MUL		equ 1600	; *
PC_DIV		equ 2600	; /
PC_POW		equ 500		; ^ (a fraction then takes LOG and EXP, as there)
PC_POWINT	equ 52000	; ^ of a whole power, which there is LOG and EXP too
PC_LOGIC	equ 300		; AND, OR
PC_REL		equ 1800	; a comparison
PC_FN		equ 30000	; LOG, EXP, SIN, COS, TAN, ATN
PC_SQR		equ 56000	; SQR (there x ^ 0.5, by LOG and EXP)
PC_RND		equ 1500	; RND
PC_FOR		equ 0		; FOR set up
PC_GOSUB	equ 0		; GOSUB and its RETURN
PC_ARRAY	equ 300		; an array element found
PC_PRINT	equ 300		; a PRINT statement
PC_NUMTEXT	equ 2000	; a number turned into text (PRINT, STR$)

PACE_OWN	equ 140		; what pace itself takes around its loop
PACE_LOOP	equ 26		; one turn of its loop

; PACE n: n cycles more, all registers and flags kept (5 bytes).
PACE	MACRO cycles
	IF PACED AND ((cycles) > PACE_OWN)
	call pace
	dw ((cycles) - PACE_OWN) / PACE_LOOP
	ENDIF
	ENDM

PACING	MACRO
	IF PACED
; pace: wait for the count of loops in the word after the call, and return
; after the word. Keeps all registers and flags.
pace:	ex (sp),hl
	push af
	push bc
	ld c,(hl)
	inc hl
	ld b,(hl)
	inc hl
	ld a,b
	or c
	jr z,pace_end
pace_l:	dec bc
	ld a,b
	or c
	jr nz,pace_l
pace_end:
	pop bc
	pop af
	ex (sp),hl
	ret

; pace_op: the time of operator L as ev_apply gets it (0-6 + - * / ^ AND
; OR, bit 7 a comparison). Keeps all registers and flags.
pace_op:
	push hl
	push af
	push bc
	ld a,l
	or a
	jp p,pace_op_i
	ld a,7
pace_op_i:
	cp 8
	jr c,pace_op_t
	ld a,7
pace_op_t:
	add a,a
	ld c,a
	ld b,0
	ld hl,pace_ops
	add hl,bc
	ld c,(hl)
	inc hl
	ld b,(hl)
pace_op_l:
	dec bc
	ld a,b
	or c
	jr nz,pace_op_l
	pop bc
	pop af
	pop hl
	ret
pace_ops:
	dw (PC_ADD-PACE_OWN)/PACE_LOOP, (PC_ADD-PACE_OWN)/PACE_LOOP
	dw (PC_MUL-PACE_OWN)/PACE_LOOP, (PC_DIV-PACE_OWN)/PACE_LOOP
	dw (PC_POW-PACE_OWN)/PACE_LOOP, (PC_LOGIC-PACE_OWN)/PACE_LOOP
	dw (PC_LOGIC-PACE_OWN)/PACE_LOOP, (PC_REL-PACE_OWN)/PACE_LOOP
	ENDIF
	ENDM
