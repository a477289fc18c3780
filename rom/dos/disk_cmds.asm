; Tallix DOS: the disk commands. INIT formats the disk in the drive in use,
; DRIVE n chooses drive 1 or 2, DIR lists the files, STATUS tells how many
; sectors are free. Each turns the drive on and off itself, with interrupts
; off only while the disk is read or written.

DOS_DISK_CMDS	MACRO
; cmd_init: INIT. Formats the disk (init). Keeps HL.
cmd_init:
	push hl
	call init
	ei
	pop hl
	ret

; cmd_drive: DRIVE n: drive n (1 or 2) is the one the commands use from
; now on; ?FUNCTION CODE ERROR for any other n. In: HL at n. Out: DK; HL
; after n.
cmd_drive:
	call B_EVAL
	ld a,d
	or a
	jp nz,fc_error
	ld a,e
	ld b,L_DRIVE1
	dec a
	jr z,drive_set
	ld b,L_DRIVE2
	dec a
	jp nz,fc_error
drive_set:
	ld (iy+DK),b
	ret

; cmd_dir: DIR. The directory's entries in use, in their order, each as
; its first 10 bytes (T:NAME: the type, ':' and the name) on a line, up to
; the end marker (type 00); deleted ones (type 01) are left out. SPACE
; pauses the list and SPACE again goes on; BREAK stops it. Keeps HL.
cmd_dir:
	push hl
	call line_start
	di
	call drive_on
	ld (iy+TRCK),DIR_TRACK
	ld (iy+SCTR),0
dir_sector:
	di
	call read
	jp nz,dos_error
	ei
	ld l,(iy+DBFR)
	ld h,(iy+DBFR+1)
	ld b,DIR_ENTRIES
dir_entry:
	ld a,(hl)
	or a
	jr z,dir_end
	dec a
	jr z,dir_next			; deleted
	call dir_show
	call dir_keys
dir_next:
	ld de,DIR_ENTRY
	add hl,de
	djnz dir_entry
	inc (iy+SCTR)
	ld a,(iy+SCTR)
	cp DIR_SECTORS
	jr c,dir_sector
dir_end:
	call pwroff
	ei
	pop hl
	ret

; dir_show: the entry at HL as its first 10 bytes and a new line; a
; control code (a damaged entry) shows as '?'. Keeps BC, HL.
dir_show:
	push hl
	push bc
	ld b,10
dir_show_l:
	ld a,(hl)
	cp ' '
	jr nc,dir_show_c
	ld a,'?'
dir_show_c:
	call B_PUTC
	inc hl
	djnz dir_show_l
	ld a,13
	call B_PUTC
	pop bc
	pop hl
	ret

; dir_keys: SPACE pauses the list until SPACE is pressed again; BREAK
; stops it (ERROR 17). Keeps BC, DE, HL.
dir_keys:
	push hl
	push de
	push bc
	call B_SCAN
	cp 1
	jr z,dir_break
	cp ' '
	jr nz,dir_keys_end
dir_pause:
	call B_SCAN
	cp 1
	jr z,dir_break
	cp ' '
	jr nz,dir_pause
dir_keys_end:
	pop bc
	pop de
	pop hl
	ret
dir_break:
	ld a,E_BREAK
	jp dos_error

; cmd_status: STATUS. The free sectors of the disk, from its map, as
; "nnn SECTORS FREE" (624 on an empty disk). Keeps HL.
cmd_status:
	push hl
	call line_start
	di
	call drive_on
	call rdmap
	call pwroff
	ei
	ld l,(iy+MAPADR)
	ld h,(iy+MAPADR+1)
	ld de,0				; the free ones
	ld c,MAP_USED
status_byte:
	ld a,(hl)
	ld b,8
status_bit:
	rrca
	jr c,status_used
	inc de
status_used:
	djnz status_bit
	inc hl
	dec c
	jr nz,status_byte
	ex de,hl
	call B_PRTUINT
	ld hl,s_free
	call B_PUTS
	pop hl
	ret
s_free:	db " SECTORS FREE",13,0

; line_start: a new line unless the cursor is at the start of one. Changes
; AF.
line_start:
	ld a,(B_CURCOL)
	or a
	ret z
	ld a,13
	jp B_PUTC
	ENDM
