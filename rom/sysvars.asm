; Tallix BASIC: the addresses of the hardware and of the system variables in
; RAM. The ones the machine's programs know keep their usual places; our own
; bookkeeping lives in gaps between them.

; hardware
KEYWIN		equ 0x6800	; keyboard rows (read), output latch (write)
LATCH		equ 0x6800
SCREEN		equ 0x7000	; 32 x 16 text screen
SCREENEND	equ 0x7200

; system variables known to programs
RSTVEC		equ 0x7800	; RST 08 ... 38 vectors, 3 bytes each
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
MEMTOP		equ 0x78B1	; top of memory
VARTAB		equ 0x78F9	; end of program, start of simple variables
ARYTAB		equ 0x78FB	; start of arrays
FRETOP		equ 0x78FD	; start of free memory
DATPTR		equ 0x78FF	; DATA pointer
FAC		equ 0x791D	; floating accumulator (8 bytes)
INBUF		equ 0x79E8	; line input buffer, 64 bytes
INBUFLEN	equ 64
TAPENAME	equ 0x7A9D	; tape file name, up to 17 bytes
TAPENAMELEN	equ 0x7AD6	; its length
PROGZERO	equ 0x7AE7	; two zero bytes before the program
PROGSTART	equ 0x7AE9	; first byte of a BASIC program

TMPSTACK	equ 0x7A9C	; stack while starting, before memory is sized
RAMTOP		equ 0x7AE9	; system area cleared at start-up
