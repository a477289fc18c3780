; Tallix DOS: DCOPY, typed only. DCOPY "name" copies a file, DCOPY alone
; a whole disk, from the drive the user names to the one he names next,
; answering SOURCE DISK (1/2)? and DESTINATION DISK (1/2)? with the key 1
; or 2. When both are the same drive the disks are swapped in it: INSERT
; SOURCE DISKETTE before each read, INSERT DESTINATION DISKETTE before each
; write, each with (PRESS SPACE WHEN READY). BREAK stops at any of the
; questions and while the disks turn. Drive 1 is the one in use afterwards,
; whatever happened.
;
; A file is copied through memory as LOAD and SAVE would do it: it is
; loaded where it belongs (so it takes the place of whatever was there; a
; BASIC program becomes BASIC's, as after LOAD) and saved from there under
; its name and type. Data files are not copied (?FILE TYPE MISMATCH).
;
; A disk is copied through the free memory after BASIC's variables, as
; many tracks at a time as fit (TRKCNT, from track TRKPTR on): each track's
; 16 sectors are read into an image of the track as INIT records it, the
; records in interleave order with their marks and sums, and the
; destination's track is recorded from that image in one write, the way
; INIT formats it (a turn of 00s first, then the records), so the
; destination need not be formatted. Every sector of the source must read
; (?DISK I/O ERROR otherwise).

TRACK_BYTES	equ SECTORS*RECORD	; a track's records, 2,464 bytes
ZERO_BYTES	equ 256			; the zeros that erase a track, sent
					; from a block of this size

DOS_DCOPY	MACRO
; cmd_dcopy: DCOPY "name" or DCOPY.
cmd_dcopy:
	call direct_only
	cp '"'
	jp nz,dcopy_disk
	call name_only
	push hl
	call files_sync
	call ask_drives
	call dcopy_source
	di
	call drive_on
	call search
	cp E_EXISTS
	jr z,dcopy_found
	or a
	jr z,dcopy_none
	cp E_NOFILE
	jr nz,dcopy_fail
dcopy_none:
	ld a,E_NOFILE
	jr dcopy_fail
dcopy_found:
	ld a,(iy+TYPE+1)
	cp 'D'
	ld a,E_TYPE
	jr z,dcopy_fail
	ld a,(iy+TYPE+1)
	ld (iy+TYPE),a
	call file_load
	ei
	jr nz,dcopy_lost
	ld a,(iy+TYPE)			; a BASIC program is now BASIC's, as
	cp 'T'				; after LOAD
	call z,prog_take
	call dcopy_destin
	ld l,(iy+FSTART)
	ld h,(iy+FSTART+1)
	ld e,(iy+FEND)
	ld d,(iy+FEND+1)
	di
	call drive_on
	call file_save
	ei
	jr nz,dcopy_fail
	ld (iy+DK),L_DRIVE1
	ld a,(iy+TYPE)
	cp 'T'
	jr z,dcopy_program
	pop hl
	ret
dcopy_program:
	call B_RUNSETUP
	jp B_READY
dcopy_lost:				; a BASIC program half loaded is gone
	ld (iy+DK),L_DRIVE1
	ld b,a
	ld a,(iy+TYPE)
	cp 'T'
	ld a,b
	jp z,prog_lost
dcopy_fail:
	ld (iy+DK),L_DRIVE1
	jp dos_error

; dcopy_source, dcopy_destin: DK the source or the destination, with the
; question to swap the disks first when the two are the same drive (BREAK
; stops it: drive 1, ERROR 17).
dcopy_source:
	ld a,(iy+SOURCE)
	ld hl,s_insert_source
	jr dcopy_drive
dcopy_destin:
	ld a,(iy+DESTIN)
	ld hl,s_insert_destin
dcopy_drive:
	ld (iy+DK),a
	ld a,(iy+SOURCE)
	cp (iy+DESTIN)
	ret nz
	call B_PUTS
	ld hl,s_press_space
	call B_PUTS
dcopy_space:
	call key_wait
	cp ' '
	jr nz,dcopy_space
	ret

; ask_drives: SOURCE DISK (1/2)? and DESTINATION DISK (1/2)?, each answered
; with the key 1 or 2 (shown after it): SOURCE and DESTIN. BREAK stops it.
; Changes AF, B, HL.
ask_drives:
	call line_start
	ld hl,s_source
	call ask_drive
	ld (iy+SOURCE),a
	ld hl,s_destin
	call ask_drive
	ld (iy+DESTIN),a
	ret
ask_drive:
	call B_PUTS
ask_drive_key:
	call key_wait
	ld b,L_DRIVE1
	cp '1'
	jr z,ask_drive_got
	ld b,L_DRIVE2
	cp '2'
	jr nz,ask_drive_key
ask_drive_got:
	call B_PUTC
	ld a,13
	call B_PUTC
	ld a,b
	ret

; key_wait: a key newly pressed, waited for with interrupts on: A. BREAK
; stops the copy: drive 1, ERROR 17. Changes AF.
key_wait:
	ei
	halt
	call B_SCAN
	or a
	jr z,key_wait
	cp 1
	ret nz
	ld (iy+DK),L_DRIVE1
	ld a,E_BREAK
	jp dos_error

s_source:
	db "SOURCE DISK (1/2)? ",0
s_destin:
	db "DESTINATION DISK (1/2)? ",0
s_insert_source:
	db "INSERT SOURCE DISKETTE",13,0
s_insert_destin:
	db "INSERT DESTINATION DISKETTE",13,0
s_press_space:
	db "(PRESS SPACE WHEN READY)",13,0

; dcopy_disk: DCOPY alone, the whole disk, a pass of TRKCNT tracks at a
; time.
dcopy_disk:
	push hl
	call files_sync
	ld hl,0				; the room: from free memory's start to
	add hl,sp			; 512 bytes below the stack
	ld de,-512
	add hl,de
	ld de,(B_FRETOP)
	or a
	sbc hl,de
	jr c,dcopy_no_room
	ld de,ZERO_BYTES
	sbc hl,de
	jr c,dcopy_no_room
	ld c,0
	ld de,TRACK_BYTES
dcopy_count:
	or a
	sbc hl,de
	jr c,dcopy_counted
	inc c
	ld a,c
	cp TRACKS
	jr c,dcopy_count
dcopy_counted:
	ld a,c
	or a
	jr z,dcopy_no_room
	ld (iy+TRKCNT),a
	call ask_drives
	ld (iy+TRKPTR),0
dcopy_pass:
	call dcopy_source
	di
	call drive_on
	call pass_read
	call pwroff
	ei
	call dcopy_destin
	di
	call drive_on
	in a,(P_WPROT)
	rla
	ld a,E_PROTECT
	jp c,dcopy_fail
	call pass_write
	call pwroff
	ei
	ld a,(iy+TRKPTR)
	add a,(iy+TRKCNT)
	ld (iy+TRKPTR),a
	cp TRACKS
	jr c,dcopy_pass
	ld (iy+DK),L_DRIVE1
	pop hl
	ret
dcopy_no_room:
	ld hl,s_no_memory
	jp dos_report

; pass_tracks: B = the tracks of this pass: TRKCNT, or fewer before track
; 40; TRCK = TRKPTR; UBFR = the first track's image (free memory's start).
; Changes AF, B, HL.
pass_tracks:
	ld a,(iy+TRKPTR)
	ld (iy+TRCK),a
	ld b,a
	ld a,TRACKS
	sub b
	cp (iy+TRKCNT)
	jr c,pass_tracks_few
	ld a,(iy+TRKCNT)
pass_tracks_few:
	ld b,a
	ld hl,(B_FRETOP)
	ld (iy+UBFR),l
	ld (iy+UBFR+1),h
	ret

; pass_next: on to the next track and its image. Changes AF, DE, HL.
pass_next:
	inc (iy+TRCK)
	ld l,(iy+UBFR)
	ld h,(iy+UBFR+1)
	ld de,TRACK_BYTES
	add hl,de
	ld (iy+UBFR),l
	ld (iy+UBFR+1),h
	ret

; pass_read: the pass's tracks read from drive DK into their images, each
; record at its slot (sector s in slot 3 s mod 16): the marks, the ID, the
; 128 bytes and their sum. The drive must be on and interrupts off. BREAK
; stops (ERROR 17); a sector that does not read is ?DISK I/O ERROR.
; Changes AF, BC, DE, HL.
pass_read:
	call pass_tracks
pass_read_track:
	push bc
	ld (iy+SCTR),0
pass_read_sector:
	call read
	jr z,pass_read_got
	cp E_BREAK
	jp z,dcopy_fail
	ld a,E_IO
	jp dcopy_fail
pass_read_got:
	ld a,(iy+SCTR)			; the slot's record in the image
	ld b,a
	add a,a
	add a,b
	and SECTORS-1
	ld l,(iy+UBFR)
	ld h,(iy+UBFR+1)
	ld de,RECORD
	ld b,a
	inc b
	jr pass_read_slot_n
pass_read_slot:
	add hl,de
pass_read_slot_n:
	djnz pass_read_slot
	ex de,hl
	ld hl,record_head		; the gaps and marks
	ld bc,SECDATA-SECBUF
	ldir
	ld hl,11-(SECDATA-SECBUF)	; the ID
	add hl,de
	ld a,(iy+TRCK)
	ld (hl),a
	inc hl
	ld a,(iy+SCTR)
	ld (hl),a
	inc hl
	add a,(iy+TRCK)
	ld (hl),a
	ld l,(iy+DBFR)			; the data and the sum
	ld h,(iy+DBFR+1)
	ld bc,130
	ldir
	inc (iy+SCTR)
	ld a,(iy+SCTR)
	cp SECTORS
	jr c,pass_read_sector
	call pass_next
	pop bc
	djnz pass_read_track
	ret

; pass_write: the pass's tracks recorded on drive DK from their images, as
; INIT records a track: from wherever the head is, a little more than a
; turn of 00s, then the 16 records. The drive must be on and interrupts
; off. BREAK stops between tracks (ERROR 17). Changes AF, BC, DE, HL, IX,
; BC'.
pass_write:
	call pass_tracks
	push bc
	ld e,l				; the zeros, after the last image
	ld d,h
	ld a,(iy+TRKCNT)
pass_write_end:
	ld bc,TRACK_BYTES
	ex de,hl
	add hl,bc
	ex de,hl
	dec a
	jr nz,pass_write_end
	ld (iy+FSTART),e		; (kept where LOAD keeps its start)
	ld (iy+FSTART+1),d
	ex de,hl
	ld b,0
pass_write_zero:
	ld (hl),0
	inc hl
	djnz pass_write_zero
	pop bc
pass_write_track:
	push bc
	call B_BREAK
	ld a,E_BREAK
	jp c,dcopy_fail
	call seek
	call fm_begin
	ld a,FORMAT_ERASE/ZERO_BYTES
pass_write_erase:
	push af
	ld bc,ZERO_BYTES
	call pass_zeros
	pop af
	dec a
	jr nz,pass_write_erase
	ld bc,FORMAT_ERASE-FORMAT_ERASE/ZERO_BYTES*ZERO_BYTES
	call pass_zeros
	ld l,(iy+UBFR)
	ld h,(iy+UBFR+1)
	push hl
	pop ix
	ld bc,TRACK_BYTES
	call fm_send
	call fm_end
	call pass_next
	pop bc
	djnz pass_write_track
	ret

; pass_zeros: BC of the zeros sent into the write. Changes AF, BC, HL, IX,
; BC'.
pass_zeros:
	ld l,(iy+FSTART)
	ld h,(iy+FSTART+1)
	push hl
	pop ix
	jp fm_send
	ENDM
