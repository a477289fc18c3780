; Tallix DOS: the file commands (LOAD, RUN, SAVE, BLOAD, BRUN, BSAVE, ERA,
; REN, DCOPY, OPEN, PR#, IN#, CLOSE) and the jump table's file routines
; (CREATE, SEARCH, FIND, DKLOAD, SAVEOB) are still to come: each answers
; ?SYNTAX ERROR for now. Their places are taken in the word list, the
; command table (words.asm) and the jump table (dos.asm).

DOS_FILES	MACRO
cmd_load:
cmd_run:
cmd_save:
cmd_bload:
cmd_brun:
cmd_bsave:
cmd_era:
cmd_ren:
cmd_dcopy:
cmd_open:
cmd_print:
cmd_input:
cmd_close:
create:
search:
find:
dkload:
saveob:
	ld a,E_SYNTAX
	jp dos_error
	ENDM
