; Tallix DOS: its 17 words. BASIC fetches the first character of every
; statement with the RST 10 at 0x1D5A (the statement loop, returning to
; 0x1D5B), and RST 10 goes through the vector at 0x7803, which the DOS
; hooks. Called from there, the DOS looks for one of its words at the
; statement's start; when it finds one followed by what the command takes,
; it runs the command and goes on with the next statement itself. Anything
; else, and every RST 10 called from elsewhere, goes on to the vector it
; found at start-up, so BASIC's own statements run as before. A statement
; after THEN or ELSE is not fetched there, which is why a DOS word after
; them needs a ':' first (IF A=1 THEN :DIR).
;
; A typed line holds the words as BASIC's tokeniser leaves them: DIR, SAVE,
; ERA, REN, INIT, DRIVE, STATUS, OPEN, PR#, IN#, CLOSE, LOAD, BLOAD and
; BSAVE as letters (BASIC does not make tokens of LOAD, SAVE, OPEN and
; CLOSE when they are typed), RUN as its token, BRUN as B and the RUN
; token, DCOPY as D and the COPY token. Programs saved on other machines
; may hold LOAD, SAVE, OPEN and CLOSE as the tokens of the same words, so
; each word is taken in every spelling it can have.
;
; What may follow a word decides whether it is the DOS's: DIR, INIT and
; STATUS stand alone, the file commands take a quoted name, DCOPY either,
; DRIVE an expression. A word followed by anything else, or by '=', is
; left to BASIC (RUN alone and RUN 100 are BASIC's; INITIAL=5 and DRIVE=1
; are assignments).

W_END		equ 1		; the end of the statement may follow
W_NAME		equ 2		; a quoted name may follow
W_ARG		equ 4		; anything but '=' and the end may follow

; The commands, numbered in the machine's documented order of the words.
C_DIR		equ 0
C_LOAD		equ 1
C_RUN		equ 2
C_SAVE		equ 3
C_BLOAD		equ 4
C_BRUN		equ 5
C_BSAVE		equ 6
C_ERA		equ 7
C_REN		equ 8
C_INIT		equ 9
C_DRIVE		equ 10
C_DCOPY		equ 11
C_STATUS	equ 12
C_OPEN		equ 13
C_PRINT		equ 14
C_INPUT		equ 15
C_CLOSE		equ 16

; RST_HOOK: the first look at a statement, the way into dos_rst10 and
; dos_rst10_chain: HL is before the text. Most statements are told apart by
; their first character alone (a keyword's token, a letter no word starts
; with, or a one-letter variable: no word has a second character below
; 'A'), and go straight on to `onward` with HL as it was; a blank or what may
; be a word's start goes to rst_maybe, with `onward` on the stack for it.
RST_HOOK	MACRO onward
	LOCAL hk_other, hk_blank, hk_token, hk_maybe
	inc hl
	ld a,(hl)
	cp 0x80
	jr nc,hk_token
	cp 'B'
	jr c,hk_blank
	cp 'S'+1
	jr nc,hk_other
	inc hl
	ld a,(hl)
	dec hl
	cp 'A'
	jr nc,hk_maybe
hk_other:
	dec hl
	jp onward
hk_blank:
	cp ' '
	jr nz,hk_other
	jr hk_maybe
hk_token:
	cp T_RUN
	jr z,hk_maybe
	cp T_OPEN			; OPEN to SAVE: tokens BASIC never makes
	jr c,hk_other			; of typed text
	cp T_SAVE+1
	jr nc,hk_other
hk_maybe:
	dec hl
	push hl
	ld hl,onward
	ex (sp),hl
	jp rst_maybe
	ENDM

DOS_WORDS	MACRO
; dos_rst10, dos_rst10_chain: the RST 10 vector (0x7803) while the DOS is
; in. In: HL before the text. Out: as the vector found at start-up gives it
; (the next non-blank character in A, HL at it, Z at a statement's end,
; carry for a digit), or, for a DOS word at a statement's start, never: the
; command runs and the interpreter goes on with the next statement. Only a
; blank or a possible word's start makes the DOS look at its caller and its
; words. dos_rst10 is the hook when the vector found was BASIC's own
; character fetch, the one its entry 0x1D78 leads to: what is not the DOS's
; goes there directly, without the work area (and so without IY).
; dos_rst10_chain is the hook for any other vector, which it goes on to
; through the work area.
dos_rst10:
	RST_HOOK B_CHRGET
dos_rst10_chain:
	RST_HOOK rst_chain

; rst_chain: on to the vector found at start-up, HL as the caller gave it.
rst_chain:
	push hl
	ld l,(iy+OLDRST)
	ld h,(iy+OLDRST+1)
	ex (sp),hl
	ret

; rst_maybe: HL before a statement that may start with a word; on the
; stack where its hook goes on to, then the caller. Only for the statement
; fetch are the words looked at; anything else goes on, HL as it was.
rst_maybe:
	push hl
	ld hl,4				; the caller: the statement fetch?
	add hl,sp
	ld a,(hl)
	cp low B_STMTRST
	jr nz,rst_caller
	inc hl
	ld a,(hl)
	cp high B_STMTRST
rst_caller:
	pop hl
	ret nz				; on
	push bc				; kept for BASIC, as its own fetch keeps
	push de				; them
	push hl				; the statement as it stands, to pass on
	call skipbl_next
	call word_match
	jr nc,rst_notours
	call skipbl
	or a				; what follows: the statement's end
	jr z,rst_end
	cp ':'
	jr z,rst_end
	cp T_ELSE
	jr z,rst_end
	cp T_EQ				; an assignment
	jr z,rst_notours
	cp '"'
	jr nz,rst_arg
	ld a,b				; a quoted name
	and W_NAME|W_ARG
	jr nz,rst_run
	jr rst_notours
rst_arg:
	ld a,b
	and W_ARG
	jr nz,rst_run
	jr rst_notours
rst_end:
	ld a,b
	and W_END
	jr nz,rst_run
rst_notours:
	pop hl
	pop de
	pop bc
	ret				; on
rst_run:
	call cmd_sync			; the sector buffer set free for it
	ex de,hl			; (HL after the word, kept in DE)
	ld hl,10			; the statement's start, DE, BC, where the
	add hl,sp			; hook would go on to and the return to the
	ld sp,hl			; statement fetch: all dropped
	ex de,hl
	ld de,cmd_done
	push de
	push hl
	ld hl,cmd_table
	ld b,0
	add hl,bc
	add hl,bc
	ld a,(hl)
	inc hl
	ld h,(hl)
	ld l,a
	ex (sp),hl
	ld a,(hl)
	ret				; into the command

; cmd_done: a command has returned with HL at the end of its statement
; (blanks may come first): on with the next statement, or ?SYNTAX ERROR
; when something else is left.
cmd_done:
	call skipbl
	or a
	jr z,cmd_next
	cp ':'
	jr z,cmd_next
	cp T_ELSE
	jp nz,syntax_error
cmd_next:
	jp B_NEXTSTMT

; skipbl_next: HL to the next non-blank character after HL; A = it.
; skipbl: the same from HL itself.
skipbl_next:
	inc hl
skipbl:	ld a,(hl)
	cp ' '
	ret nz
	jr skipbl_next

; word_match: is there a DOS word at HL? Carry when there is: HL after it,
; C = its command, B = what may follow it (W_ flags). No carry, HL as it
; was, when there is none. The words are kept in lists by the low four bits
; of their first byte, so a look costs a few comparisons. Uses AF, BC, DE.
word_match:
	ld a,(hl)
	and 0x0F
	add a,a
	ld e,a
	ld d,0
	push hl
	ld hl,word_lists
	add hl,de
	ld e,(hl)
	inc hl
	ld d,(hl)
	pop hl
wm_entry:
	ld a,(de)			; the spelling's length; 0 ends the list
	or a
	ret z
	ld b,a
	inc de
	push hl
wm_cmp:
	ld a,(de)
	cp (hl)
	jr nz,wm_fail
	inc de
	inc hl
	djnz wm_cmp
	pop af				; matched: the start is not needed
	ld a,(de)
	ld b,a
	inc de
	ld a,(de)
	ld c,a
	scf
	ret
wm_fail:
	pop hl
wm_skip:				; past the rest of the spelling, what may
	inc de				; follow and the command
	djnz wm_skip
	inc de
	inc de
	jr wm_entry

; The words: each spelling as its length, its bytes, what may follow it
; and its command.
word_lists:
	dw wl_0,wl_none,wl_2,wl_3,wl_4,wl_5,wl_6,wl_7
	dw wl_none,wl_9,wl_none,wl_none,wl_c,wl_d,wl_e,wl_f
wl_0:	db 3,"PR#",W_NAME,C_PRINT
	db 0
wl_2:	db 5,"BLOAD",W_NAME,C_BLOAD
	db 2,"B",T_LOAD,W_NAME,C_BLOAD
	db 4,"BRUN",W_NAME,C_BRUN
	db 2,"B",T_RUN,W_NAME,C_BRUN
	db 5,"BSAVE",W_NAME,C_BSAVE
	db 2,"B",T_SAVE,W_NAME,C_BSAVE
	db 3,"RUN",W_NAME,C_RUN
	db 3,"REN",W_NAME,C_REN
	db 1,T_OPEN,W_NAME,C_OPEN
	db 0
wl_3:	db 5,"CLOSE",W_NAME,C_CLOSE
	db 4,"SAVE",W_NAME,C_SAVE
	db 6,"STATUS",W_END,C_STATUS
	db 0
wl_4:	db 3,"DIR",W_END,C_DIR
	db 5,"DRIVE",W_ARG,C_DRIVE
	db 2,"D",T_COPY,W_END|W_NAME,C_DCOPY
	db 5,"DCOPY",W_END|W_NAME,C_DCOPY
	db 0
wl_5:	db 3,"ERA",W_NAME,C_ERA
	db 0
wl_6:	db 1,T_CLOSE,W_NAME,C_CLOSE
	db 0
wl_7:	db 1,T_LOAD,W_NAME,C_LOAD
	db 0
wl_9:	db 4,"INIT",W_END,C_INIT
	db 3,"IN#",W_NAME,C_INPUT
	db 0
wl_c:	db 4,"LOAD",W_NAME,C_LOAD
	db 0
wl_d:	db 1,T_SAVE,W_NAME,C_SAVE
	db 0
wl_e:	db 1,T_RUN,W_NAME,C_RUN
	db 0
wl_f:	db 4,"OPEN",W_NAME,C_OPEN
wl_none:
	db 0

; The commands, by number. Each is entered with HL at the first non-blank
; character after its word and A = that character, BASIC's return taken
; off the stack, interrupts on as BASIC had them; it returns with HL at the
; end of its statement (cmd_done checks it), or jumps to dos_error.
cmd_table:
	dw cmd_dir,cmd_load,cmd_run,cmd_save,cmd_bload,cmd_brun,cmd_bsave
	dw cmd_era,cmd_ren,cmd_init,cmd_drive,cmd_dcopy,cmd_status
	dw cmd_open,cmd_print,cmd_input,cmd_close
	ENDM
