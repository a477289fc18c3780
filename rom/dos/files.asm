; Tallix DOS: program files. The jump table's file routines (SEARCH, FIND,
; CREATE, DKLOAD, SAVEOB) and the commands on whole files: LOAD, RUN
; "name", SAVE, BLOAD, BRUN, BSAVE, ERA and REN.
;
; A file is a chain of sectors on tracks 1-39: each holds 126 bytes of the
; file and then the track and sector of the next, 00 00 in the last, whose
; unused bytes are 0. A file of n bytes takes (n + 125) / 126 sectors. Its
; directory entry (track 0, sectors 0-14, eight of 16 bytes a sector)
; gives its type (T a BASIC program, B machine code, D data; 01 once
; erased, 00 the end of the list), ':', its name padded with spaces, its
; first track and sector, and for T and B files its start address and the
; address after its end. The map (track 0 sector 15) has a bit for every
; sector of tracks 1-39, set while it is in use.
;
; A new file's entry is always the end marker's, the first entry of type
; 00: entries of erased files are not taken again. That is what the
; machine's disks show, where erased entries stay in their hundreds between
; the files saved after them. So the directory holds 120 entries, its 15
; sectors of 8, erased ones included, and then ?DIRECTORY FULL.
; Sectors are taken first free first (track 1 sector 0 to 15, track 2, and
; so on), so a file's chain runs up its tracks in order and each next
; sector comes three slots after the last, as the interleave intends.
;
; A save makes sure of everything first (the name new, an entry free, the
; disk not protected, room for the whole file), then writes the file's
; sectors, then the map, then the entry: a save that BREAK stops leaves no
; entry behind, and one that cannot fit writes nothing.

FILE_BYTES	equ 126		; a sector's bytes of a file; its link follows
DELETED		equ 0x01	; an erased entry's type

DOS_FILES	MACRO
; ---------------------------------------------------------------- the directory

; search: SEARCH (0x402C). Looks for the file FNAM in the directory, from
; its first sector up to the end marker, passing over erased entries. The
; drive must be on and interrupts off. In: FNAM. Out, with the flags of
; OR A:
;   A = 2, found: the entry's directory sector in the buffer, TRCK and SCTR
;     that sector, HL at the entry, DE at its byte 10 (the first track and
;     sector, then the start and end addresses), IY+10 (TYPE+1) its type;
;   A = 0, not there: HL at the end marker in the buffer, the entry FIND
;     would give, TRCK and SCTR its sector;
;   A = 13, not there, and no end marker in the 15 sectors;
;   A = 9, 10 or 17: READ's error.
; Changes AF, BC, DE, HL.
search:
	ld (iy+SCTR),0
search_sector:
	call dir_read
	ret nz
	ld b,DIR_ENTRIES
search_entry:
	ld a,(hl)
	or a
	ret z				; the end marker
	dec a
	jr z,search_next		; erased
	call name_cmp
	jr z,search_found
search_next:
	ld de,DIR_ENTRY
	add hl,de
	djnz search_entry
	call dir_onward
	jr c,search_sector
	ld a,E_NOFILE
	or a
	ret
search_found:
	ld a,(hl)
	ld (iy+TYPE+1),a
	ex de,hl
	ld hl,10
	add hl,de
	ex de,hl
	ld a,E_EXISTS
	or a
	ret

; find: FIND (0x402F). The free directory entry: the end marker, the first
; entry of type 00 (erased entries stay as they are). The drive must be on
; and interrupts off. Out: A = 0 and Z, HL at the entry in the buffer, TRCK
; and SCTR its sector; A = 3 (no end marker: all 120 entries are taken), 9,
; 10 or 17 and NZ. Changes AF, BC, DE, HL.
find:
	ld (iy+SCTR),0
find_sector:
	call dir_read
	ret nz
	ld b,DIR_ENTRIES
	ld de,DIR_ENTRY
find_entry:
	ld a,(hl)
	or a
	ret z
	add hl,de
	djnz find_entry
	call dir_onward
	jr c,find_sector
	ld a,E_DIRFULL
	or a
	ret

; dir_read: directory sector SCTR into the buffer. Out: A = 0 and Z, HL at
; the sector's first entry, TRCK 0; READ's error and NZ. Changes AF, BC,
; DE, HL.
dir_read:
	ld (iy+TRCK),DIR_TRACK
	call read
	ret nz
	ld l,(iy+DBFR)
	ld h,(iy+DBFR+1)
	ret

; dir_onward: SCTR on to the next directory sector; carry while there is
; one. Changes AF.
dir_onward:
	inc (iy+SCTR)
	ld a,(iy+SCTR)
	cp DIR_SECTORS
	ret

; name_cmp: Z when the name of the entry (or FCB) at HL, its bytes 2-9, is
; FNAM. Keeps BC, HL; changes AF, DE.
name_cmp:
	push bc
	push hl
	inc hl
	inc hl
	call fnam_de
	ld b,8
name_cmp_l:
	ld a,(de)
	cp (hl)
	jr nz,name_cmp_end
	inc de
	inc hl
	djnz name_cmp_l
name_cmp_end:
	pop hl
	pop bc
	ret

; fnam_de, fnam_hl: DE or HL at FNAM. Change nothing else.
fnam_de:
	push iy
	pop de
	inc de
	ret
fnam_hl:
	push iy
	pop hl
	inc hl
	ret

; entry_fill: the entry at HL made the file FNAM's: its type TYPE, ':', the
; name, the first track B and sector C, the start FSTART and end FEND.
; Changes AF, BC, DE, HL.
entry_fill:
	ld a,(iy+TYPE)
	ld (hl),a
	inc hl
	ld (hl),':'
	inc hl
	push bc
	ex de,hl
	call fnam_hl
	ld bc,8
	ldir
	ex de,hl
	pop bc
	ld (hl),b
	inc hl
	ld (hl),c
	inc hl
	ld a,(iy+FSTART)
	ld (hl),a
	inc hl
	ld a,(iy+FSTART+1)
	ld (hl),a
	inc hl
	ld a,(iy+FEND)
	ld (hl),a
	inc hl
	ld a,(iy+FEND+1)
	ld (hl),a
	ret

; create: CREATE (0x4026). A directory entry for the new file FNAM of type
; TYPE: the name must not be on the disk yet (SEARCH), the entry is the end
; marker's (FIND's), the file's first sector is taken in the map buffer
; (MAP), and the entry, with that sector and its addresses 0, is written to
; its directory sector. The map buffer must hold the disk's map (RDMAP);
; SVMAP writes it back, once the file's sectors are written. The drive must
; be on and interrupts off. In: FNAM, TYPE. Out: A = 0 and Z, NTRK and NSCT
; the file's first sector, TRCK and SCTR the entry's directory sector; A =
; 2 (the name is taken), 3 (the directory is full), 4 (the disk is
; write-protected), 7 (no sector is free), 9, 10 or 17 and NZ. Changes AF,
; BC, DE, HL, IX, BC'.
create:
	call search
	cp E_EXISTS
	jr z,create_no
	cp E_NOFILE
	jr z,create_full
	or a
	ret nz
	push hl
	call map
	pop hl
	ret nz
	xor a
	ld (iy+FSTART),a
	ld (iy+FSTART+1),a
	ld (iy+FEND),a
	ld (iy+FEND+1),a
	ld b,(iy+NTRK)
	ld c,(iy+NSCT)
	call entry_fill
	jp write
create_full:
	ld a,E_DIRFULL
create_no:
	or a
	ret

; must_find: after SEARCH: back when the file was found (A = 2), ERROR 13
; when it is not on the disk, ERROR with READ's code when the directory
; could not be read.
must_find:
	cp E_EXISTS
	ret z
	or a
	jr z,must_find_none
	cp E_NOFILE
	jp nz,dos_error
must_find_none:
	ld a,E_NOFILE
	jp dos_error

; ---------------------------------------------------------------- the map

; free_count: DE = the sectors free in the map buffer. Keeps BC; changes AF,
; HL.
free_count:
	push bc
	ld l,(iy+MAPADR)
	ld h,(iy+MAPADR+1)
	ld de,0
	ld c,MAP_USED
free_count_byte:
	ld a,(hl)
	ld b,8
free_count_bit:
	rrca
	jr c,free_count_used
	inc de
free_count_used:
	djnz free_count_bit
	inc hl
	dec c
	jr nz,free_count_byte
	pop bc
	ret

; map_place: HL at the map buffer's byte for sector SCTR (0-15) of track
; TRCK (1-39), A = its bit. Changes AF, DE, HL.
map_place:
	ld a,(iy+TRCK)
	dec a
	add a,a
	ld e,a
	ld a,(iy+SCTR)
	cp 8
	jr c,map_place_low
	inc e
map_place_low:
	ld d,0
	ld l,(iy+MAPADR)
	ld h,(iy+MAPADR+1)
	add hl,de
	and 7
	ld e,a
	inc e
	ld a,1
map_place_l:
	dec e
	ret z
	rlca
	jr map_place_l

; chain_free: the chain from TRCK/SCTR on freed in the map buffer, sector
; by sector, each read for the place of the next, up to its last (linked
; 00 00). A link off tracks 1-39 or sectors 0-15, or to a sector free
; already (a damaged or looping chain), ends it too. The drive must be on
; and interrupts off. Out: A = 0 and Z; READ's error and NZ, the sectors
; before it freed. Changes AF, BC, DE, HL.
chain_free:
	ld a,(iy+TRCK)
	dec a
	cp TRACKS-1
	jr nc,chain_free_end
	ld a,(iy+SCTR)
	cp SECTORS
	jr nc,chain_free_end
	call map_place
	ld c,a
	and (hl)
	jr z,chain_free_end
	ld a,c
	cpl
	and (hl)
	ld (hl),a
	call read
	ret nz
	call link_next
	jr chain_free
chain_free_end:
	xor a
	ret

; link_next: TRCK and SCTR from the link of the sector in the buffer.
; Changes AF, HL.
link_next:
	ld l,(iy+DBFR)
	ld h,(iy+DBFR+1)
	ld a,FILE_BYTES
	add a,l
	ld l,a
	jr nc,link_next_hi
	inc h
link_next_hi:
	ld a,(hl)
	ld (iy+TRCK),a
	inc hl
	ld a,(hl)
	ld (iy+SCTR),a
	ret

; ---------------------------------------------------------------- loading

; file_load: the file FNAM of type TYPE into memory at its start address.
; Turns interrupts off and drive DK on, and the drive off at the end
; (interrupts stay off). In: FNAM, TYPE. Out: A = 0 and Z, FSTART and FEND
; the file's addresses; A = 9, 10 or 17 (READ's errors; 9 also when its
; chain ends, or leaves tracks 1-39, before the file does), 12 (the file
; has another type) or 13 (there is no such file) and NZ. LOADING is not 0
; once the file's bytes have begun to go into memory. Changes AF, BC, DE,
; HL.
file_load:
	di
	ld (iy+LOADING),0
	call drive_on
	call search
	cp E_EXISTS
	jr z,file_load_found
	or a
	jr z,file_load_none
	cp E_NOFILE
	jp nz,file_load_out
file_load_none:
	ld a,E_NOFILE
	jr file_load_out
file_load_found:
	ld a,(iy+TYPE+1)
	cp (iy+TYPE)
	ld a,E_TYPE
	jr nz,file_load_out
	ex de,hl
	ld a,(hl)
	ld (iy+TRCK),a
	inc hl
	ld a,(hl)
	ld (iy+SCTR),a
	inc hl
	ld a,(hl)
	ld (iy+FSTART),a
	ld (iy+UBFR),a
	inc hl
	ld a,(hl)
	ld (iy+FSTART+1),a
	ld (iy+UBFR+1),a
	inc hl
	ld a,(hl)
	ld (iy+FEND),a
	inc hl
	ld a,(hl)
	ld (iy+FEND+1),a
file_load_sector:
	ld l,(iy+FEND)			; what is left: FEND - UBFR
	ld h,(iy+FEND+1)
	ld e,(iy+UBFR)
	ld d,(iy+UBFR+1)
	or a
	sbc hl,de
	ld a,h
	or l
	jr z,file_load_out		; (A = 0) all in
	push hl
	ld a,(iy+TRCK)
	dec a
	cp TRACKS-1
	jr nc,file_load_broken
	call read
	pop bc
	jr nz,file_load_out
	ld (iy+LOADING),1
	ld a,b				; this sector's share: 126 at most
	or a
	jr nz,file_load_full
	ld a,c
	cp FILE_BYTES
	jr c,file_load_copy
file_load_full:
	ld bc,FILE_BYTES
file_load_copy:
	ld l,(iy+DBFR)
	ld h,(iy+DBFR+1)
	ld e,(iy+UBFR)
	ld d,(iy+UBFR+1)
	ldir
	ld (iy+UBFR),e
	ld (iy+UBFR+1),d
	call link_next
	jr file_load_sector
file_load_broken:
	pop bc
	ld a,E_NOSECTOR
file_load_out:
	push af
	call pwroff
	pop af
	or a
	ret

; dkload: DKLOAD (0x4041). Loads the file FNAM of type TYPE at its start
; address. Turns interrupts off and drive DK on and off itself, and
; interrupts back on afterwards if they were on. In: FNAM, TYPE ('T', 'B'
; or 'D'). Out: A = 0 and Z, 0x78A4 the file's start and 0x78F9 its end
; (the address after it), as the machine's DOS leaves them (a caller
; loading machine code puts BASIC's back itself); A = 9, 10, 12, 13 or 17
; and NZ. Changes AF, BC, DE, HL.
dkload:
	ld a,i
	push af				; P/V: interrupts were on
	call file_load
	jr nz,dkload_end
	ld l,(iy+FSTART)
	ld h,(iy+FSTART+1)
	ld (B_TXTTAB),hl
	ld l,(iy+FEND)
	ld h,(iy+FEND+1)
	ld (B_VARTAB),hl
dkload_end:
	pop bc
	bit 2,c
	jr z,dkload_di
	ei
dkload_di:
	or a
	ret

; ---------------------------------------------------------------- saving

; file_save: saves HL .. DE-1 (DE the address after the last byte) as the
; file FNAM of type TYPE: SAVEOB's work, with the addresses in registers.
; The drive DK must be on and interrupts off; turns the drive off. Out: A =
; 0 and Z; A = 2 (the name is taken), 3 (the directory is full), 4 (the
; disk is write-protected), 7 (too few sectors are free), 9, 10 or 17 and
; NZ. Nothing is written when 2, 3, 4 or 7. Changes AF, BC, DE, HL, IX,
; BC'.
file_save:
	ld (iy+FSTART),l
	ld (iy+FSTART+1),h
	ld (iy+UBFR),l
	ld (iy+UBFR+1),h
	ld (iy+FEND),e
	ld (iy+FEND+1),d
	in a,(P_WPROT)
	rla
	ld a,E_PROTECT
	jr c,file_save_out
	call search
	cp E_NOFILE
	jr z,file_save_dirfull
	or a
	jr nz,file_save_out		; 2: the name is taken, or READ's error
	call map_read
	jr nz,file_save_out
	call save_sectors
	call free_count
	ex de,hl
	or a
	sbc hl,bc
	ld a,E_FULL
	jr c,file_save_out
	call map
	ld a,(iy+NTRK)
	ld (iy+TRCK),a
	ld b,a
	ld a,(iy+NSCT)
	ld (iy+SCTR),a
	ld c,a
	push bc				; the first sector, for the entry
file_save_sector:
	call fill_sector
	ld bc,0
	jr z,file_save_link		; the last: linked 00 00
	call map
	ld b,(iy+NTRK)
	ld c,(iy+NSCT)
file_save_link:
	ld l,(iy+DBFR)
	ld h,(iy+DBFR+1)
	ld de,FILE_BYTES
	add hl,de
	ld (hl),b
	inc hl
	ld (hl),c
	push bc
	call write
	pop bc
	jr nz,file_save_fail
	ld a,b
	or a
	jr z,file_save_entry
	ld (iy+TRCK),b
	ld (iy+SCTR),c
	jr file_save_sector
file_save_entry:
	call map_write
	jr nz,file_save_fail
	call find
	jr nz,file_save_fail
	pop bc
	call entry_fill
	call write
	jr file_save_out
file_save_dirfull:
	ld a,E_DIRFULL
	jr file_save_out
file_save_fail:
	pop bc
file_save_out:
	push af
	call pwroff
	pop af
	or a
	ret

; save_sectors: BC = the sectors the file FSTART .. FEND-1 takes: one for
; every 126 bytes begun, and one for an empty file. Changes AF, DE, HL.
save_sectors:
	ld l,(iy+FEND)
	ld h,(iy+FEND+1)
	ld e,(iy+FSTART)
	ld d,(iy+FSTART+1)
	or a
	sbc hl,de
	ld bc,0
	ld de,FILE_BYTES
save_sectors_l:
	inc bc
	or a
	sbc hl,de
	jr z,save_sectors_end
	jr nc,save_sectors_l
save_sectors_end:
	ret

; fill_sector: the buffer's 126 bytes of file from UBFR on, as many as are
; left before FEND, zeros after them (to the end of the sector); UBFR moves
; past them. Out: NZ when more of the file is left, Z when this is its last
; sector. Changes AF, BC, DE, HL.
fill_sector:
	ld l,(iy+FEND)
	ld h,(iy+FEND+1)
	ld e,(iy+UBFR)
	ld d,(iy+UBFR+1)
	or a
	sbc hl,de			; what is left
	ld a,h
	or a
	jr nz,fill_sector_more
	ld a,l
	cp FILE_BYTES+1
	jr nc,fill_sector_more
	ld b,0
	ld c,l
	xor a				; the last
	jr fill_sector_copy
fill_sector_more:
	ld bc,FILE_BYTES
	ld a,1
fill_sector_copy:
	push af
	ex de,hl			; HL = UBFR
	ld e,(iy+DBFR)
	ld d,(iy+DBFR+1)
	ld a,b
	or c
	jr z,fill_sector_zero
	ldir
fill_sector_zero:
	ld (iy+UBFR),l
	ld (iy+UBFR+1),h
	ld l,(iy+DBFR)			; zeros from DE to DBFR+128
	ld h,(iy+DBFR+1)
	ld bc,128
	add hl,bc
	or a
	sbc hl,de
	ld b,l
	ex de,hl
fill_sector_z:
	ld (hl),0
	inc hl
	djnz fill_sector_z
	pop af
	or a
	ret

; saveob: SAVEOB (0x4044). Saves 0x78A4 .. (0x78F9)-1 as the file FNAM of
; type TYPE ('T', 'B'; a D file so saved is data in its own right), the
; end address + 1 in its entry. The drive DK must be on and interrupts
; off; turns the drive off. In: FNAM, TYPE, 0x78A4, 0x78F9. Out: A = 0.
; Errors go to ERROR: 2, 3, 4, 7, 9, 10, 17. Changes AF, BC, DE, HL, IX,
; BC'.
saveob:
	ld hl,(B_TXTTAB)
	ld de,(B_VARTAB)
	call file_save
	ret z
	jp dos_error

; ---------------------------------------------------------------- the commands

; name_only: the quoted name at HL into FNAM (CSI), and then only the
; statement's end may follow. stmt_end: the statement must end at HL
; (blanks first). ?SYNTAX ERROR otherwise. Out: HL at the end. Change AF,
; B, DE, HL.
name_only:
	call csi
stmt_end:
	call skipbl
	or a
	ret z
	cp ':'
	ret z
	cp T_ELSE
	ret z
	jp syntax_error

; protect_check: ERROR 4, ?DISK WRITE PROTECTED, when the disk in drive DK
; is; the drive must be on. Changes AF.
protect_check:
	in a,(P_WPROT)
	rla
	ret nc
	ld a,E_PROTECT
	jp dos_error

; direct_only, program_only: ?ILLEGAL DIRECT ERROR, as BASIC words it,
; for a command run in a program, or typed. Keep A, HL.
direct_only:
	push hl
	push af
	call in_program
	jr nz,illegal_direct
	pop af
	pop hl
	ret
program_only:
	push hl
	push af
	call in_program
	jr z,illegal_direct
	pop af
	pop hl
	ret
illegal_direct:
	ld hl,s_illegal_direct
	jp dos_report
; in_program: NZ while a program line runs (0x78A2 not 0xFFFF). Changes
; AF, HL.
in_program:
	ld hl,(B_CURLINE)
	ld a,h
	and l
	inc a
	ret
s_illegal_direct:
	db "?ILLEGAL DIRECT ERROR",0

; cmd_load: LOAD "name". The BASIC program, a T file, is loaded at its
; saved start (0x7AE9 for BASIC's own) and becomes BASIC's program, with
; its end and no variables, as a cassette load leaves it; then READY, in a
; program too.
cmd_load:
	call prog_load
	call B_RUNSETUP
	jp B_READY

; cmd_run: RUN "name". The same, and the program runs.
cmd_run:
	call prog_load
	jp B_RUNPROG

; prog_load: the T file named at HL loaded and made BASIC's program
; (prog_take). When it fails after its bytes had begun to replace BASIC's
; program, that is gone (NEW); then ERROR.
prog_load:
	call name_only
	call files_sync
	ld (iy+TYPE),'T'
	call file_load
	ei
	jr nz,prog_load_bad
; prog_take: the program just loaded, FSTART .. FEND-1, made BASIC's: its
; start (the byte before it 0, as BASIC has it) and end, the arrays and
; free memory after it, its lines relinked. Changes AF, BC, DE, HL.
prog_take:
	ld l,(iy+FSTART)
	ld h,(iy+FSTART+1)
	ld (B_TXTTAB),hl
	dec hl
	ld (hl),0
	ld l,(iy+FEND)
	ld h,(iy+FEND+1)
	ld (B_VARTAB),hl
	ld (B_ARYTAB),hl
	ld (B_FRETOP),hl
	jp B_RELINK
prog_load_bad:
; prog_lost: BASIC's program cleared (NEW) when a load had begun to write
; over it (LOADING), then ERROR A.
prog_lost:
	ld b,a
	ld a,(iy+LOADING)
	or a
	push bc
	call nz,B_NEW
	pop af
	jp dos_error

; cmd_save: SAVE "name". BASIC's program, from its start (0x78A4) to its
; end (0x78F9), as a T file.
cmd_save:
	call name_only
	push hl
	call files_sync
	ld (iy+TYPE),'T'
	ld hl,(B_TXTTAB)
	ld de,(B_VARTAB)
; save_go: HL .. DE-1 saved as FNAM of type TYPE on drive DK, the
; statement's end on the stack (a jump, not a call).
save_go:
	di
	call drive_on
	call file_save
	ei
	jp nz,dos_error
	pop hl
	ret

; cmd_bsave: BSAVE "name",aaaa,eeee. Memory aaaa .. eeee, both ends
; included, as a B file; the entry keeps eeee + 1. Each address is exactly
; four hex digits; ?SYNTAX ERROR for anything else, and for eeee before
; aaaa.
cmd_bsave:
	call csi
	call skipbl
	cp ','
	jp nz,syntax_error
	call addr_next
	push de
	call skipbl
	cp ','
	jp nz,syntax_error
	call addr_next
	call stmt_end
	ex (sp),hl			; HL = aaaa, the statement's end kept
	ex de,hl			; HL = eeee, DE = aaaa
	or a
	sbc hl,de
	jp c,syntax_error
	add hl,de
	inc hl
	ex de,hl			; HL = aaaa, DE = eeee + 1
	push hl
	push de
	call files_sync
	pop de
	pop hl
	ld (iy+TYPE),'B'
	jr save_go

; addr_next: past the ',' at HL and any blanks, four hex digits: DE.
; ?SYNTAX ERROR when they are not. Out: HL after them. Changes AF, BC.
addr_next:
	call skipbl_next
	call hex
	jp c,syntax_error
	ret

; bin_load: the B file named at HL loaded at its start address; BASIC's
; pointers stay as they are. Out: HL at the statement's end; interrupts
; off. Errors go to ERROR.
bin_load:
	call name_only
	push hl
	call files_sync
	ld (iy+TYPE),'B'
	call file_load
	jp nz,dos_error
	pop hl
	ret

; cmd_bload: BLOAD "name". The program goes on after it (a machine-code
; routine so loaded is typically called with USR, whose address the
; program sets as it always does).
cmd_bload:
	call bin_load
	ei
	ret

; cmd_brun: BRUN "name". Loaded, then called at its start address (which
; becomes the USR address too), with interrupts still off, as machine code
; from tape starts; a routine that returns goes on with the statement after
; BRUN (READY when it was typed).
cmd_brun:
	call bin_load
	push hl
	ld l,(iy+FSTART)
	ld h,(iy+FSTART+1)
	ld (B_USRADDR),hl
	ld de,brun_back
	push de
	jp (hl)
brun_back:
	ei
	pop hl
	ret

; cmd_era: ERA "name". The file, of any type, is erased: its entry's type
; becomes 01 and its sectors are free again in the map.
cmd_era:
	call name_only
	push hl
	call files_sync
	di
	call drive_on
	call protect_check
	call search
	call must_find
	ld (hl),DELETED
	ex de,hl
	ld b,(hl)
	inc hl
	ld c,(hl)
	push bc
	call write
	jp nz,dos_error
	call map_read
	jp nz,dos_error
	pop bc
	ld (iy+TRCK),b
	ld (iy+SCTR),c
	call chain_free
	push af
	call map_write
	jp nz,dos_error
	pop af
	jp nz,dos_error
	call pwroff
	ei
	pop hl
	ret

; cmd_ren: REN "old","new". The file old is named new; ?FILE ALREADY
; EXISTS when a file is named new already.
cmd_ren:
	call csi
	call skipbl
	cp ','
	jp nz,syntax_error
	call skipbl_next
	ex de,hl
	ld hl,-8			; the old name kept on the stack
	add hl,sp
	ld sp,hl
	push de
	ex de,hl
	call fnam_hl
	ld bc,8
	ldir
	pop hl
	call name_only			; the new one in FNAM
	push hl
	call files_sync
	di
	call drive_on
	call protect_check
	call search
	cp E_EXISTS
	jp z,dos_error
	cp E_NOFILE
	jr z,ren_old
	or a
	jp nz,dos_error
ren_old:
	call names_swap			; FNAM the old, the new kept
	call search
	call must_find
	inc hl
	inc hl
	ex de,hl
	ld hl,2
	add hl,sp
	ld bc,8
	ldir
	call write
	jp nz,dos_error
	call pwroff
	ei
	pop hl
	ex de,hl
	ld hl,8
	add hl,sp
	ld sp,hl
	ex de,hl
	ret

; names_swap: FNAM and the name kept on REN's stack (above the statement's
; end) swapped. Changes AF, BC, DE, HL.
names_swap:
	ld hl,4
	add hl,sp
	call fnam_de
	ld b,8
names_swap_l:
	ld a,(de)
	ld c,(hl)
	ld (hl),a
	ld a,c
	ld (de),a
	inc hl
	inc de
	djnz names_swap_l
	ret
	ENDM
