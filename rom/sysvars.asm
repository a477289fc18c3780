; Tallix BASIC: the addresses of the hardware and of the system variables in
; RAM. The ones the machine's programs know keep their usual places; our own
; bookkeeping lives in gaps between them, never where real programs keep
; code or pointers of their own: 0x7847-0x7849, 0x784D-0x786F (a printer
; spooler copies its interrupt code there), 0x7952-0x7953, 0x797F-0x7985
; and everything past the line buffer from 0x7A29 (but the tape name buffer
; at 0x7A9D and its length at 0x7AD6, which are the tape's there too).

; hardware
KEYWIN		equ 0x6800	; keyboard rows (read), output latch (write)
LATCH		equ 0x6800
DOSROM		equ 0x4000	; a disk controller's ROM, when one is fitted
SCREEN		equ 0x7000	; 32 x 16 text screen
SCREENEND	equ 0x7200

; system variables known to programs
RSTVEC		equ 0x7800	; RST 08 ... 38 vectors, 3 bytes each
POLARITY	equ 0x7818	; 0: normal text with bit 6 set; 1: swapped
CURSOR		equ 0x7820	; cursor address in screen memory
LATCHCOPY	equ 0x783B	; the latch cannot be read back: its copy
HOOK		equ 0x787D	; called on every frame interrupt
USRADDR		equ 0x788E	; USR / machine-code start address
LASTKEY		equ 0x7899	; last key, for INKEY$
OUTDEV		equ 0x789C	; output device: 0 screen, 1 printer, FF tape
STRBOT		equ 0x78A0	; BASIC stack top / bottom of string space
CURLINE		equ 0x78A2	; line number being executed (FFFF direct)
TXTTAB		equ 0x78A4	; start of program
CURCOL		equ 0x78A6	; cursor column
VALTYPE		equ 0x78AF	; type of the accumulator's value: 2 3 4 8
MEMTOP		equ 0x78B1	; top of memory
VARTAB		equ 0x78F9	; end of program, start of simple variables
ARYTAB		equ 0x78FB	; start of arrays
FRETOP		equ 0x78FD	; start of free memory
DATPTR		equ 0x78FF	; DATA pointer
FAC		equ 0x791D	; floating accumulator, 8 bytes: a double's extra
FACLO		equ 0x7921	; low bytes, then a single as mantissa low,
FACMID		equ 0x7922	; middle, high (bit 7 the sign) and exponent
FACHI		equ 0x7923	; (bias 128, 0 = zero); an integer is at FACLO
FACEXP		equ 0x7924
FARG		equ 0x7927	; second accumulator
NUMBUF		equ 0x7930	; text of a number converted for printing
EXTVEC1		equ 0x797F	; two JPs an extension of BASIC fills with
EXTVEC2		equ 0x7982	; addresses (GET and PUT went through them)
AMPVEC		equ 0x7994	; JP to the handler of '&' in BASIC text
INBUF		equ 0x79E8	; line input buffer, 64 bytes; a typed line is
INBUFLEN	equ 64		; turned into tokens in place
TAPENAME	equ 0x7A9D	; tape file name, up to 17 bytes
TAPENAMELEN	equ 0x7AD6	; its length
PROGZERO	equ 0x7AE7	; two zero bytes before the program
PROGSTART	equ 0x7AE9	; first byte of a BASIC program

TMPSTACK	equ INBUF+INBUFLEN	; stack while starting, before memory is sized
RAMTOP		equ 0x7AE9	; system area cleared at start-up

; our own bookkeeping, in places the machine's programs do not use (the
; device blocks at 0x7815-0x783A, the COLOR byte at 0x7846 and the hooks
; further up keep their meaning for programs). The keyboard's and the
; editor's bytes sit in the ten between the latch copy and the COLOR byte;
; the only byte of the machine's own that the frame interrupt writes is the
; last key at 0x7899, and only after the program's hook has returned.
FRAMES		equ 0x783C	; frame counter, 16 bits
LASTK		equ 0x783E	; key seen by the previous scan (0 = none)
KCOUNT		equ 0x783F	; frames that key has been held
BRKFLAG		equ 0x7840	; set by the interrupt when BREAK is pressed
LASTK2		equ 0x7841	; the same as LASTK, for the polled scan entry
INSTART		equ 0x7842	; screen address where the line being typed starts
CURVIS		equ 0x7844	; 1 while the blinking cursor shows inverted
KTAKEN		equ 0x7845	; not 0 while the key held now is one the editor or a
				; wait for a key has taken (INKEY$ leaves it alone)

TXTPTR		equ 0x78B3	; saved text pointer (INPUT, errors)
STKBASE		equ 0x78B5	; processor stack when no FOR or GOSUB is open
FORVAR		equ 0x78B7	; variable address of the FOR being set up
EVOP		equ 0x78B9	; the operator being applied
LISTEND		equ 0x78BA	; last line LIST shows
INSTMT		equ 0x78BC	; the INPUT statement being carried out
INPTR		equ 0x78BF	; where INPUT reads its next value
SLNUM		equ 0x78C3	; line being stored: its number
SLPOS		equ 0x78C5	; where it goes
SLSIZE		equ 0x78C7	; length of its tokenised text with the zero
STRSPACE	equ 50		; bytes kept for strings above the stack
FORLIM		equ 0x78C9	; limit of the FOR being set up, 4 bytes
FORTYPE		equ 0x78CD	; its variable's type, then with the step's sign
CMDSP		equ 0x78D0	; processor stack at the command level: STKBASE, or
				; below the FOR and GOSUB frames of a stopped program
CONTPTR		equ 0x78D2	; where CONT goes on (0: it cannot)
CONTLINE	equ 0x78D4	; the line it goes on in
DATLINE		equ 0x78D6	; line of the DATA statement READ is in
VARMODE		equ 0x78D8	; how getvar treats a name: 0 set, 1 read, 0x80 DIM
ARYTXT		equ 0x78D9	; text pointer after an element's subscripts
ARYOFF		equ 0x78DB	; the element's number, while it is worked out
ARYTYPE		equ 0x78DD	; the array's type, then its name (2 bytes)
ARYNAME		equ 0x78DE
USEDESC		equ 0x78E0	; PRINT USING: the format's descriptor
USEPOS		equ 0x78E2	; where in the format the next field is looked for
USESEEN		equ 0x78E3	; not 0 once a field was found
USEFLG		equ 0x78E4	; the number field's UF_ flags
USEINT		equ 0x78E5	; its positions before the point
USEDEC		equ 0x78E6	; its decimal places
ROWLINK		equ 0x78E7	; a byte a screen row: 1 when the row continues the
				; line of the row above (a line is one or two rows);
				; the 17th, always 0, stands for the row below the
				; screen (to 0x78F7, in one page)

; One statement's work space, 48 bytes below the line buffer: the tape
; statements' header and PRINT USING's digits, never needed at once.
SCRATCH		equ 0x79B8
USEDIGITS	equ SCRATCH	; PRINT USING: zeros and digits, up to 41
FOUNDNAME	equ SCRATCH	; name read from tape, 18 bytes (in one page)
TAPETYPE	equ SCRATCH+18	; type byte read from tape
CHKSUM		equ SCRATCH+19	; running 16-bit tape checksum
TAPESTART	equ SCRATCH+21	; load address read from tape
TAPEEND		equ SCRATCH+23	; end address read from tape
LEADERCNT	equ SCRATCH+25	; leader bytes seen while syncing
RUNAFTER	equ SCRATCH+26	; 1 for CRUN: run the program once loaded
VERIFYBAD	equ SCRATCH+27	; VERIFY: not 0 once the tape differed from memory
EXPPTR		equ SCRATCH+28	; expand_line: where the next character goes
TXHI		equ SCRATCH+30	; CSAVE: latch values of the tape output levels
TXLO		equ SCRATCH+31

; token numbers the interpreter tests for
T_END		equ 0x80
T_FOR		equ 0x81
T_DATA		equ 0x88
T_INPUT		equ 0x89
T_GOTO		equ 0x8D
T_IF		equ 0x8F
T_GOSUB		equ 0x91
T_REM		equ 0x93
T_ELSE		equ 0x95
T_TAB		equ 0xBC
T_TO		equ 0xBD
T_USING		equ 0xBF
T_USR		equ 0xC1
T_INKEY		equ 0xC9
T_THEN		equ 0xCA
T_NOT		equ 0xCB
T_STEP		equ 0xCC
T_PLUS		equ 0xCD
T_MINUS		equ 0xCE
T_MUL		equ 0xCF
T_DIV		equ 0xD0
T_POW		equ 0xD1
T_AND		equ 0xD2
T_OR		equ 0xD3
T_GT		equ 0xD4
T_EQ		equ 0xD5
T_LT		equ 0xD6
T_SGN		equ 0xD7
T_INT		equ 0xD8
T_ABS		equ 0xD9
T_FRE		equ 0xDA
T_INP		equ 0xDB
T_SQR		equ 0xDD
T_PEEK		equ 0xE5
T_LEN		equ 0xF3
T_LEFT		equ 0xF8
T_RIGHT		equ 0xF9
T_LAST		equ 0xFA	; highest token LIST knows
T_APOS		equ 0xFB	; after ":" REM: the remark was written as an apostrophe

; key codes the keyboard delivers besides ASCII
K_BREAK		equ 0x01
K_LEFT		equ 0x08
K_RIGHT		equ 0x09
K_DOWN		equ 0x0A
K_RETURN	equ 0x0D
K_UP		equ 0x1B
K_HOME		equ 0x1C
K_CLS		equ 0x1F
K_RUBOUT	equ 0x7F
K_INSERT	equ 0x15

; the number routines' scratch (float.asm, numio.asm, fmath.asm)
FSIGN		equ 0x7944	; sign of the result being built, in bit 7
FSTICKY		equ 0x7945	; product bits below the ones kept
FDEXP		equ 0x7946	; decimal exponent while reading or writing text
FFLAGS		equ 0x7947	; reading a number: bit 7 minus, bit 0 point seen
FRND		equ 0x7948	; random number seed, 4 bytes
FTMP		equ 0x794C	; one saved number, 4 bytes (to 0x794F)
FEXT		equ 0x7920	; the FAC mantissa's next byte (a double's), while reading

; double precision's work space (double.asm)
DBUF		equ 0x7901	; a double's text, 24 bytes; its digits at DBUF+4..+20 first
DWORK		equ 0x7911	; the multiplicand, or the remainder, 8 bytes (to 0x7918)
DFORCE		equ 0x7919	; 8 while a number is read for a double variable
DARGHI		equ 0x791A	; FARG's top byte, kept while its leading 1 is made explicit
FACG		equ 0x791C	; guard byte below the FAC's mantissa while a double is worked on
DSIGN		equ 0x7925	; sign of the double being built, in bit 7
FARGG		equ 0x7926	; guard byte below FARG's mantissa
DEXPL		equ 0x792F	; the exponent letter of the number being read (E, D or 0)
DSAVE		equ 0x7930	; a double set aside while it is scaled (in NUMBUF, free then)
DX		equ 0x7938	; the double being written, for a second try (to 0x793F)
DSTART		equ 0x7940	; where the digits of the number being read start

; the string engine's bookkeeping (strings.asm)
STRFRE		equ 0x7950	; lowest byte of string space in use (texts fill it from MEMTOP down)
TMPPTR		equ 0x7976	; next free temporary descriptor
TMPDESC		equ 0x7954	; the temporary descriptors, 3 bytes each, and one spare
NTEMP		equ 8		; temporaries an expression may hold at once
GCTOP		equ 0x796F	; collecting garbage: the texts from here up are in place
GCBEST		equ 0x7971	; the highest text found below GCTOP
GCLEN		equ 0x7973	; its length
GCOLD		equ 0x7974	; where the text moved by the last pass was (to 0x7975)

; graphics, sound, the printer and VERIFY (graphics.asm, sound.asm,
; printer.asm, verify.asm)
FGCOLOR		equ 0x7846	; COLOR's foreground as (colour - 1) * 16: bits 4-6 of a block
LPRCOL		equ 0x789B	; the printer's column (0 after a carriage return)
T_POINT		equ 0xC6

	IF (ROWLINK & 0xFF) + 16 > 0xFF
	.ERROR ROWLINK must lie in one page (rowlink adds to its low byte)
	ENDIF
