; Tallix BASIC: our own free ROM for the VZ computer, 16 KB at 0x0000-0x3FFF.
; This file places the code: the restart and interrupt vectors, the entry
; points that machine-code programs call, then the modules. Some addresses
; are fixed because the emulator or existing programs rely on them; each
; stretch of code asserts that it ends before the next fixed address.

	include "sysvars.asm"

; ---------------------------------------------------------------- vectors
	org 0x0000
reset:	di
	jp start

	org 0x0008			; RST 08 ... 30 and the interrupt go through
rst08:	jp RSTVEC+0			; RAM, so that programs can redirect them
	org 0x0010
rst10:	jp RSTVEC+3
	org 0x0018
rst18:	jp RSTVEC+6
	org 0x0020
rst20:	jp RSTVEC+9
	org 0x0028
rst28:	jp RSTVEC+12
	org 0x0030
rst30:	jp RSTVEC+15
	org 0x0038			; IM 1: the frame interrupt, every 20 ms
rst38:	jp RSTVEC+18

	org 0x0049			; wait for a key: A
waitkey_entry:
	jp waitkey

	org 0x0066			; NMI: nothing raises it
nmi:	retn

; ---------------------------------------------------------------- start-up
	org 0x0070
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
	xor a				; text mode, colour set 0, speaker quiet
	ld (LATCH),a
	ld (LATCHCOPY),a
	call sizemem
	ld (MEMTOP),hl
	ld de,-STRSPACE			; string space at the top, stack below
	add hl,de
	res 0,l
	ld (STRBOT),hl
	ld (STKBASE),hl
	ld sp,hl
	ld hl,PROGSTART
	ld (TXTTAB),hl
	call do_new
	call cls
	ld hl,banner
	call puts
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

	IF $ > 0x01C9
	.ERROR start-up code overruns 0x01C9
	ENDIF

; ---------------------------------------------------------------- entries
	org 0x01C9			; clear the screen
cls_entry:
	jp cls

	org 0x033A			; print the character in A, registers kept
putc_entry:
	jp putc

	include "screen.asm"
	include "keyboard.asm"
	include "basic.asm"
	include "expr.asm"
	include "stmts.asm"
	include "tokens.asm"

	IF $ > 0x28A7
	.ERROR interpreter overruns 0x28A7
	ENDIF
	org 0x28A7			; print the zero-terminated string at HL
puts_entry:
	jp puts

	org 0x2EF4			; scan the keyboard once: A = key or 0
scan_entry:
	jp pollkey

	org 0x2F00
	include "tape.asm"

; ---------------------------------------------------------------- numbers
	IF $ > 0x3600
	.ERROR tape code overruns 0x3600
	ENDIF
	org 0x3600
	include "float.asm"
	include "fmath.asm"

; ---------------------------------------------------------------- fill
	IF $ > 0x4000
	.ERROR ROM overruns 16 KB
	ENDIF
	org 0x3FFF
	db 0xFF
