; Tallix BASIC: starting the machine. After a reset the system variables are
; cleared, the RAM vectors set, the memory sized, the screen cleared and the
; banner shown; a disk system's ROM, when a controller is fitted, then sets
; itself up; then BASIC waits for a command.

START	MACRO
; start: the reset entry continues here, with interrupts off.
start:	ld sp,TMPSTACK
	im 1
	ld hl,RSTVEC			; clear the system variables
	ld de,RSTVEC+1
	ld bc,RAMTOP-RSTVEC-1
	ld (hl),0
	ldir
	ld hl,ramvec			; the RAM vectors
	ld de,RSTVEC
	ld bc,ramvec_end-ramvec
	ldir
	ld a,0xC9			; the frame hook: a plain RET until set
	ld (HOOK),a
	ld a,0xC3			; '&' in BASIC text: a syntax error until
	ld (AMPVEC),a			; a program installs its handler; so are
	ld (EXTVEC1),a			; the extension vectors, which programs
	ld (EXTVEC2),a			; find with their JP in place
	ld hl,snerr
	ld (AMPVEC+1),hl
	ld (EXTVEC1+1),hl
	ld (EXTVEC2+1),hl
	ld a,0x10			; the colour in force is 2, yellow
	ld (FGCOLOR),a
	xor a				; text mode, colour set 0, speaker quiet
	ld (LATCH),a
	ld (LATCHCOPY),a
	call sizemem
	ld (MEMTOP),hl
	ld de,-STRSPACE			; string space at the top, stack below
	add hl,de
	ld (STRBOT),hl
	ld (STKBASE),hl
	ld (CMDSP),hl
	ld sp,hl
	ld hl,PROGSTART
	ld (TXTTAB),hl
	call do_new
	call cls
	ld hl,banner
	call puts
	call dos_probe			; a disk system's start-up, when fitted
	call kflush			; enables interrupts
	jp readyp

; sizemem: HL = the first address above RAM, found by writing a test value
; to the last byte of each page from 0x80FF upwards. When RAM reaches the
; end of the address space, 0xFFFF stands in for 0x10000.
sizemem:
	ld hl,0x80FF
sizemem_l:
	ld a,(hl)
	cpl
	ld (hl),a
	cp (hl)
	cpl
	ld (hl),a
	jr nz,sizemem_end
	inc h
	jr nz,sizemem_l
	ld hl,0xFFFF
	ret
sizemem_end:
	ld l,0
	ret

ramvec:	jp synchk
	jp chrget
	jp cphlde
	jp rstret
	jp rstret
	jp rstret
	jp irq
ramvec_end:

banner:	db "TALLIX BASIC V0.1",13
	db "FREE ROM FOR THE VZ",13,0
	ENDM

DOS_PROBE	MACRO
; dos_probe: a disk controller puts its ROM at 0x4000, and that ROM starts
; with the mark AA 55 E7 18; when the mark is there, the initialisation at
; 0x4004 is called, BASIC's pointers all set up. It may move the top of
; memory, the string space and the stack (it returns on the new stack).
; Without a controller 0x4000 reads 0x7F and nothing happens. Uses all
; registers.
dos_probe:
	ld hl,(DOSROM)
	ld de,0x55AA
	or a
	sbc hl,de
	ret nz
	ld hl,(DOSROM+2)
	ld de,0x18E7
	sbc hl,de			; no carry after the equal words
	ret nz
	jp DOSROM+4
	ENDM
