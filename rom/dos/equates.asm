; Tallix DOS: the names of everything outside its own code. The controller's
; ports and latch bits, the work area's fields (offsets from IY), the error
; codes, and the places of BASIC the DOS uses. BASIC's are the machine's
; own documented entries and system variables, so that the DOS runs on the
; machine's BASIC as it runs on Tallix BASIC.

; ---------------------------------------------------------------- the controller
; 0x10 (write only) is a latch: bits 0-3 the stepper's phases, bit 4 drive
; 1's select, bit 5 WRITE DATA, bit 6 WRITE REQUEST (0 = write), bit 7
; drive 2's select; selecting a drive starts its motor. 0x11 reads the shift
; register, which each read clocks once (the complement of the read toggle
; goes in) and which clears the toggle; 0x12 bit 7 is the toggle, flipped
; by every flux pulse; 0x13 bit 7 is set when the disk is write-protected.
P_LATCH		equ 0x10
P_DATA		equ 0x11
P_POLL		equ 0x12
P_WPROT		equ 0x13
L_PHASES	equ 0x0F
L_DRIVE1	equ 0x10
L_WDATA		equ 0x20
L_NOWRITE	equ 0x40	; WRITE REQUEST high: not writing
L_DRIVE2	equ 0x80

; ---------------------------------------------------------------- the disk
TRACKS		equ 40
SECTORS		equ 16
DIR_TRACK	equ 0		; the directory: track 0, sectors 0-14, eight
DIR_SECTORS	equ 15		; entries of 16 bytes a sector
DIR_ENTRY	equ 16
DIR_ENTRIES	equ 8		; a sector's
MAP_SECTOR	equ 15		; the map: track 0 sector 15, bit s mod 8 of
MAP_USED	equ 78		; byte 2(t-1)+(s>=8) set when t/s is in use
RECORD		equ 154		; a sector as INIT records it (see format.asm)

; ---------------------------------------------------------------- timing
; The Z80 runs at 3,549,000 cycles a second. A bit cell is 114 cycles, a
; byte 912, a turn of the disk (85 rpm) some 2,747 bytes.
STEP_MS		equ 10		; a half-track step of the head
SETTLE_MS	equ 20		; the head settling after the last step
SPINUP_MS	equ 50		; the motor coming up to speed

; ---------------------------------------------------------------- the work area
; 310 bytes at the top of memory, IY at their start, which nothing else may
; change. The fields up to RESVE are the machine's documented ones.
DOS_AREA	equ 310
FILNO		equ 0		; FCB in use: 0 FCB1, 1 FCB2
FNAM		equ 1		; a file name, 8 bytes padded with spaces
TYPE		equ 9		; the type wanted, then the type found
DK		equ 11		; the drive: L_DRIVE1 or L_DRIVE2
RQST		equ 12		; 0 read, 1 write (OPEN)
SOURCE		equ 13		; DCOPY's source drive
UBFR		equ 14		; a user's buffer, 2 bytes
DESTIN		equ 16		; DCOPY's destination drive
SCTR		equ 17		; the sector wanted
TRCK		equ 18		; the track wanted
RETRY		equ 19		; READ's retries on a bad sum
DTRCK		equ 20		; the track under the head
NSCT		equ 21		; the next free sector (MAP)
NTRK		equ 22		; the next free track (MAP)
FCB1		equ 23		; file control blocks, 13 bytes each: flag,
FCB2		equ 36		; access, name (8), track, sector, byte pointer
DBFR		equ 49		; -> the sector's data in the sector buffer
LTHCPY		equ 51		; the latch as last written
MAPADR		equ 52		; -> the map buffer
TRKCNT		equ 54		; DCOPY's track count
TRKPTR		equ 55		; DCOPY's track pointer
PHASE		equ 56		; the stepper phase on: its latch bit, 1 2 4 or 8
DCPYF		equ 57		; DCOPY's flag
RESVE		equ 58		; 10 bytes kept free for the file commands
; RESVE as the file commands use it (files.asm, datafiles.asm).
FSTART		equ 58		; a program file's start address, 2 bytes
FEND		equ 60		; its end (the address after it), 2 bytes
FCBDK		equ 62		; the drive of each FCB's file, FCB1's then FCB2's
DKSAVE		equ 64		; DK while a data file's own drive is in use
LOADING		equ 65		; not 0 once DKLOAD has put bytes in memory
MAPDRV		equ 66		; the drive whose map the map buffer holds for
				; the data files; 0: none that can be trusted
FIELDEND	equ 67		; what ended the last value IN# read
; The vectors: what the DOS keeps for itself.
OLDRST		equ 68		; the RST 10 vector found at start-up, 2 bytes
HEADDRV		equ 70		; the drive whose head DTRCK describes (0: none
				; yet, so the next seek recalibrates first)
IDREAD		equ 71		; the last ID field read: track, sector, check
; 74-75 free
; The sector buffer, one whole record as INIT records it: its first 24
; bytes are the gaps and marks, DBFR points at the 128 data bytes, the sum
; follows them. WRITE sends its last 140 bytes (from DBFR-10).
SECBUF		equ 76
SECDATA		equ SECBUF+24	; where DBFR points
SECSUM		equ SECDATA+128
; The map buffer: bytes 0-77 of the map sector, and two more.
MAPBUF		equ SECBUF+RECORD
MAPBYTES	equ 80
	IF MAPBUF+MAPBYTES != DOS_AREA
	.ERROR the work area's parts do not add up to its 310 bytes
	ENDIF

; FCB fields
FCB_FLAG	equ 0		; 0 free, 1 open, 2 its sector is in the buffer
FCB_ACCESS	equ 1		; 0 read, 1 write
FCB_NAME	equ 2
FCB_TRACK	equ 10
FCB_SECTOR	equ 11
FCB_PTR		equ 12

; ---------------------------------------------------------------- error codes
E_OK		equ 0
E_SYNTAX	equ 1		; BASIC's own ?SYNTAX ERROR
E_EXISTS	equ 2
E_DIRFULL	equ 3
E_PROTECT	equ 4
E_NOTOPEN	equ 5
E_IO		equ 6
E_FULL		equ 7
E_OPEN		equ 8
E_NOSECTOR	equ 9
E_SUM		equ 10
E_DEVICE	equ 11
E_TYPE		equ 12
E_NOFILE	equ 13
E_BUFFERS	equ 14
E_READ		equ 15
E_WRITE		equ 16
E_BREAK		equ 17		; BASIC's own BREAK
E_LAST		equ 17

; ---------------------------------------------------------------- BASIC
; Entries of the machine's BASIC (Tallix BASIC has them at the same places).
B_RSTVEC	equ 0x7803	; RST 10's vector: JP nn
B_PUTC		equ 0x033A	; print A at the cursor, registers kept
B_PUTS		equ 0x28A7	; print the string at HL up to a 0
B_PRTUINT	equ 0x0FAF	; print HL as an unsigned decimal number
B_SCAN		equ 0x2EF4	; one keyboard scan: A = a new key or 0 (1 BREAK)
B_BREAK		equ 0x3AE8	; carry while BREAK is held; keeps B and HL
B_SYNTAX	equ 0x1997	; ?SYNTAX ERROR
B_BREAKSTOP	equ 0x1DA0	; BREAK where no statement can go on
B_READY		equ 0x1A19	; the command level, READY
B_NEXTSTMT	equ 0x1D1E	; the next statement at HL (interrupts on)
B_STMTRST	equ 0x1D5B	; where the statement fetch's RST 10 returns
B_CHRGET	equ 0x1D78	; RST 10's body: the next non-blank character
B_EVAL		equ 0x2B02	; the expression at HL into DE, HL after it
B_CLEAR		equ 0x1E83	; CLEAR with DE bytes of string space; returns
				; on the new stack, HL kept
B_RELINK	equ 0x1AF8	; the program's lines relinked from its start
B_NEW		equ 0x1B49	; NEW: no program, no variables
B_RUNSETUP	equ 0x1B5D	; RUN's set-up: variables cleared, the stacks
				; reset; returns on the new stack
B_RUNPROG	equ 0x19AE	; run the program in memory; does not return
B_NUMTEXT	equ 0x0FBD	; the FAC as PRINT writes it, HL = the text
B_NUMPARSE	equ 0x0E65	; the number written at HL into the FAC; carry
				; when there is none
; Entries of Tallix BASIC for the data files (its 0x1D5E-0x1D6C): the
; machine's documented entries have no evaluator of strings, no variable
; finder and no assignment.
B_EVALANY	equ 0x1D5E	; the expression at HL into the FAC, any type
B_GETVAR	equ 0x1D61	; the variable at HL: DE its value, A its type
B_ASSIGN	equ 0x1D64	; the FAC into the variable at DE of type A
B_STRUSE	equ 0x1D67	; the FAC's string used up: A length, DE text
B_STRNEW	equ 0x1D6A	; a new string of A bytes from HL into the FAC
; System variables
B_CURCOL	equ 0x78A6	; the cursor's column
B_OUTDEV	equ 0x789C	; the output device: 0 the screen
B_STACK		equ 0x78A0	; BASIC's stack, the bottom of string space
B_CURLINE	equ 0x78A2	; the line running, 0xFFFF in direct mode
B_MEMTOP	equ 0x78B1	; the top of memory (first byte above it)
B_USRADDR	equ 0x788E	; the USR / machine code start address
B_TXTTAB	equ 0x78A4	; the program's start
B_VARTAB	equ 0x78F9	; the program's end, the simple variables' start
B_ARYTAB	equ 0x78FB	; the arrays' start
B_FRETOP	equ 0x78FD	; free memory's start
B_VALTYPE	equ 0x78AF	; the FAC's type: 2 integer, 3 string, 4, 8
; tokens of words the DOS knows
T_RUN		equ 0x8E
T_ELSE		equ 0x95
T_COPY		equ 0x96
T_OPEN		equ 0xA2
T_CLOSE		equ 0xA6
T_LOAD		equ 0xA7
T_SAVE		equ 0xAD
T_EQ		equ 0xD5		; '=' in a line's text
