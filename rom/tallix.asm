; Tallix BASIC: our own free ROM for the VZ computer, 16 KB at 0x0000-0x3FFF.
; This file places the code: the restart and interrupt vectors, then the
; modules. A few addresses are fixed because the emulator and existing
; machine-code programs rely on them; every module asserts that it ends
; before the next fixed address.

	include "sysvars.asm"

; ---------------------------------------------------------------- vectors
	org 0x0000
reset:	di
	jp start

	org 0x0008			; RST 08 ... RST 30 go through RAM
rst08:	jp RSTVEC+0			; so that programs can redirect them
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
	org 0x0038			; IM 1: the frame interrupt
rst38:	jp RSTVEC+18

	org 0x0066			; NMI: nothing raises it; return
nmi:	retn

; ---------------------------------------------------------------- start-up
	org 0x0070
start:	ld sp,TMPSTACK
	im 1
	ld hl,RSTVEC			; copy the RAM vectors
	ld de,RSTVEC+1
	ld bc,RAMTOP-RSTVEC-1		; first clear our system variables
	ld (hl),0
	ldir
	ld hl,ramvec
	ld de,RSTVEC
	ld bc,ramvec_end-ramvec
	ldir
	ld a,0xC9			; frame hook: a plain RET until set
	ld (HOOK),a
	xor a
	ld (LATCH),a
	ld (LATCHCOPY),a
	call cls
	ld hl,banner
	call puts
	ld hl,ready
	call puts
	ei
idle:	halt
	jr idle

ramvec:	jp rst08
	jp rst10
	jp rst18
	jp rst20
	jp rst28
	jp rst30
	jp irq
ramvec_end:

irq:	ei
	reti

banner:	db "TALLIX BASIC V0.1",13,0
ready:	db "READY",13,0

	IF $ > 0x01C9
	.ERROR start-up code overruns 0x01C9
	ENDIF

; ---------------------------------------------------------------- fixed entries
	org 0x01C9			; clear the screen
cls_entry:
	jp cls

	org 0x033A			; print the character in A, registers kept
putc_entry:
	jp putc

	include "screen.asm"

; ---------------------------------------------------------------- fill
	IF $ > 0x4000
	.ERROR ROM overruns 16 KB
	ENDIF
	org 0x3FFF
	db 0xFF
