; Tallix DOS: our own free disk operating system for the VZ's floppy disk
; controller, in the controller's 8 KB ROM at 0x4000-0x5FFF.
;
; This is the layout: it places every fixed address and the code after
; them. BASIC finds the ROM by the mark AA 55 E7 18 at 0x4000 and calls
; 0x4004 at start-up; machine-code programs reach the disk routines through
; the jump table at 0x4008-0x4046, 21 jumps in the machine's documented
; order. The code lives in pieces (one MACRO per group of routines, in the
; file of its subsystem), placed after the table; the build fails, naming
; the stretch, when they run past the end of the ROM. The image is padded
; with FF to its 8,192 bytes; the assembler's symbol file is the map.
;
; The work area, 310 bytes at the top of memory, IY at its start
; (equates.asm): the documented fields and FCBs at IY+0-67, the DOS's own
; vectors at IY+68-75, the sector buffer at IY+76-229 (a whole record;
; DBFR = IY+100 is its data) and the map buffer at IY+230-309 (MAPADR).

	include "equates.asm"
	include "startup.asm"
	include "words.asm"
	include "errors.asm"
	include "drive.asm"
	include "fm.asm"
	include "sectors.asm"
	include "format.asm"
	include "names.asm"
	include "disk_cmds.asm"
	include "files.asm"
	include "datafiles.asm"
	include "dcopy.asm"

; ---------------------------------------------------------------- 0x4000
	org 0x4000			; the mark BASIC looks for
	db 0xAA,0x55,0xE7,0x18
	org 0x4004			; BASIC's call at start-up
	jp dos_init
	db 0xFF

; ---------------------------------------------------------------- 0x4008
	org 0x4008			; the jump table
jump_table:
	jp pwron			; 4008 PWRON   drive DK on
	jp pwroff			; 400B PWROFF  both drives off
	jp dos_error			; 400E ERROR   A = the code; no return
	jp rdmap			; 4011 RDMAP   the map sector into the buffer
	jp clear			; 4014 CLEAR   zeros to TRCK/SCTR
	jp svmap			; 4017 SVMAP   the map buffer to the disk
	jp init				; 401A INIT    format drive DK
	jp csi				; 401D CSI     the quoted name at HL to FNAM
	jp hex				; 4020 HEX     4 hex digits at HL to DE
	jp idam				; 4023 IDAM    find TRCK/SCTR's ID
	jp create			; 4026 CREATE  a new directory entry
	jp map				; 4029 MAP     take the first free sector
	jp search			; 402C SEARCH  FNAM in the directory
	jp find				; 402F FIND    a free directory entry
	jp write			; 4032 WRITE   the buffer to TRCK/SCTR
	jp read				; 4035 READ    TRCK/SCTR into the buffer
	jp dly				; 4038 DLY     wait BC ms
	jp stpin			; 403B STPIN   B tracks in
	jp stpout			; 403E STPOUT  B tracks out
	jp dkload			; 4041 DKLOAD  load the file FNAM
	jp saveob			; 4044 SAVEOB  save a file
	IF $ != 0x4047
	.ERROR the jump table must end at 0x4046
	ENDIF

; ---------------------------------------------------------------- 0x4047
; 0x4047-0x5FFF: start-up, the words, the errors, the disk layer, the
; commands
	DOS_START
	DOS_WORDS
	DOS_ERRORS
	DOS_DRIVE
	DOS_FM
	DOS_SECTORS
	DOS_FORMAT
	DOS_NAMES
	DOS_DISK_CMDS
	DOS_FILES
	DOS_DATAFILES
	DOS_DCOPY
	IF $ > 0x6000
	.ERROR stretch 0x4047 (the DOS) overruns the ROM's end at 0x6000
	ENDIF
dos_end:
	ds 0x6000-$,0xFF
