; Tallix DOS: start-up. BASIC calls 0x4004 at power-up and reset, once its
; own pointers are set up, when it finds the ROM's mark at 0x4000. The DOS
; takes 310 bytes at the top of memory for its work area, rebuilds BASIC's
; string space and stack below them as CLEAR would, fills in its starting
; values, hooks the RST 10 vector to recognise its words, and says so.

; A machine without memory expansion (the top of memory at 0x9000 or lower)
; has too little room for programs once the DOS has taken its share.
DOS_MIN_TOP	equ 0x9001

DOS_START	MACRO
; dos_init: the ROM's initialisation (0x4004). Entered with the return to
; BASIC on BASIC's stack; returns on the stack rebuilt below the work area.
; Out: IY = the work area; the RST 10 vector at 0x7803 hooked; the drives
; off. Without enough memory it says so and returns with nothing changed.
; Uses all registers.
dos_init:
	ld hl,(B_MEMTOP)
	ld de,DOS_MIN_TOP
	or a
	sbc hl,de
	jr c,dos_init_short
	ld hl,(B_MEMTOP)
	push hl				; the old top
	ld de,-DOS_AREA
	add hl,de
	ld (B_MEMTOP),hl		; the work area goes above the new top
	push hl
	pop iy
	pop hl
	ld de,(B_STACK)			; DE = the string space BASIC had
	or a
	sbc hl,de
	ex de,hl
	pop hl				; the way back to BASIC, off the old stack
	call B_CLEAR			; the same string space below the new top
	push hl				; and the way back on the new stack
	call area_init
	ld hl,(B_RSTVEC+1)		; the RST 10 hook: ours, going on to the
	ld (iy+OLDRST),l		; vector found there for everything that
	ld (iy+OLDRST+1),h		; is not a DOS word
	ld de,dos_rst10
	call basic_fetch
	jr z,dos_init_hook
	ld de,dos_rst10_chain
dos_init_hook:
	ld (B_RSTVEC+1),de
	ld a,0xC3
	ld (B_RSTVEC),a
	ld hl,s_signon
	jp B_PUTS
dos_init_short:
	ld hl,s_nomemory
	jp B_PUTS

; basic_fetch: Z when HL is BASIC's own character fetch: 0x1D78, or where
; the jump there leads. Changes AF.
basic_fetch:
	push de
	ld de,B_CHRGET
	or a
	sbc hl,de
	add hl,de
	jr z,basic_fetch_end
	ld a,(B_CHRGET)
	cp 0xC3
	jr nz,basic_fetch_end
	ld de,(B_CHRGET+1)
	or a
	sbc hl,de
	add hl,de
basic_fetch_end:
	pop de
	ret

; area_init: the work area's starting values: everything 0, but drive 1
; (DK 10H), 10 retries, the pointers to the sector and map buffers, the
; head's phase and the sector buffer's marks; the drives off. Uses AF, BC,
; DE, HL.
area_init:
	push iy
	pop hl
	ld d,h
	ld e,l
	inc de
	ld bc,DOS_AREA-1
	ld (hl),0
	ldir
	ld (iy+DK),L_DRIVE1
	ld (iy+RETRY),10
	ld (iy+PHASE),1
	push iy
	pop hl
	ld de,SECDATA
	add hl,de
	ld (iy+DBFR),l
	ld (iy+DBFR+1),h
	ld de,MAPBUF-SECDATA
	add hl,de
	ld (iy+MAPADR),l
	ld (iy+MAPADR+1),h
	call marks_init
	jp pwroff

s_signon:
	db "TALLIX DOS 1.0",13,0
s_nomemory:
	db "?INSUFFICIENT MEMORY FOR DOS",13,0
	ENDM
