; Tallix DOS: data files, in a program only. OPEN "name",n opens a D file
; for reading (n = 0) or writing (n = 1), PR# "name",v1,v2... writes a
; record, IN# "name",v1,v2... reads one, CLOSE "name" ends the file's use.
;
; A D file is text: records of values separated by commas, each record
; ended by CR (13), running on from sector to sector; its first 00 byte, or
; the end of its chain, ends it. Numbers are written as PRINT writes them
; (" 192 ", a blank before a positive number and after every number),
; strings as they are. Its entry's addresses are 0.
;
; Two files may be open at once, each with its FCB (the name, whether it is
; read or written, the sector in use and the place in it) and the drive it
; was opened on. They share the one sector buffer: the FCB whose sector it
; holds has flag 2, the other flag 1, and taking the buffer over writes the
; sector of a file open for writing out first (buf_release). Every other
; command lets it go the same way before it uses the buffer itself
; (files_sync, which the dispatcher calls), so the bytes PR# has put in the
; buffer reach the disk before anything else happens there.
;
; Writing: OPEN writes the file's first sector empty, so that it reads as
; an empty file at once; a file that is there already is written afresh
; from its start (its other sectors freed), which is what OPEN for writing
; means to a program that writes its data again. Once a sector's 126 bytes
; are full and more comes, the next free sector is taken, the full one
; linked to it and written, the new one written empty and the map saved: at
; the end of every statement the disk holds the file as far as its last
; full sector, with its chain whole. CLOSE writes the last sector.
;
; Reading: IN# reads one value into each of its variables: blanks before a
; value are passed over; a value in quotes runs to the closing quote,
; commas and all; any other runs to the next comma or CR. A number is read
; as BASIC reads one (anything else reads as 0), a string is taken as it
; stands, up to 255 characters. A record of fewer values than variables
; goes on into the next record, one of more has the rest passed over. IN#
; with no value left before the end of the data is ?ILLEGAL READ.
;
; The data files use Tallix BASIC's expression evaluator, variable finder
; and assignment through its entries at 0x1D5E-0x1D6C.

DOS_DATAFILES	MACRO
; cmd_open: OPEN "name",n.
cmd_open:
	call program_only
	call csi
	call skipbl
	cp ','
	jp nz,syntax_error
	call skipbl_next
	call B_EVAL			; DE = n
	call stmt_end
	ld a,d
	or a
	jp nz,fc_error
	ld a,e
	cp 2
	jp nc,fc_error
	ld (iy+RQST),a
	push hl
	call files_sync
	call fcb_named
	ld a,E_OPEN
	jp z,dos_error
	call fcb_unused
	ld a,E_BUFFERS
	jp nz,dos_error
	di
	call drive_on
	call search
	cp E_EXISTS
	jr z,open_old
	or a
	jr z,open_new
	cp E_NOFILE
	jp nz,dos_error
open_new:				; not on the disk: made for writing
	ld a,E_NOFILE
	bit 0,(iy+RQST)
	jp z,dos_error
	call protect_check
	call map_read
	jp nz,dos_error
	ld (iy+TYPE),'D'
	call create
	jp nz,dos_error
	ld b,(iy+NTRK)
	ld c,(iy+NSCT)
	jr open_first
open_old:
	ld a,(iy+TYPE+1)
	cp 'D'
	ld a,E_TYPE
	jp nz,dos_error
	ex de,hl
	ld b,(hl)
	inc hl
	ld c,(hl)
	bit 0,(iy+RQST)
	jr z,open_fcb
	call protect_check		; written afresh: all its sectors freed
	push bc				; but the first
	call map_read
	jp nz,dos_error
	pop bc
	push bc
	ld (iy+TRCK),b
	ld (iy+SCTR),c
	call chain_free
	jp nz,dos_error
	pop bc
	push bc
	ld (iy+TRCK),b
	ld (iy+SCTR),c
	call map_place
	or (hl)
	ld (hl),a
	pop bc
open_first:				; the first sector empty, the map saved
	push bc
	ld (iy+TRCK),b
	ld (iy+SCTR),c
	call buf_zero
	call write
	jp nz,dos_error
	call map_write
	jp nz,dos_error
	ld a,(iy+DK)
	ld (iy+MAPDRV),a
	pop bc
open_fcb:
	call fcb_ix
	ld (ix+FCB_FLAG),1
	ld a,(iy+RQST)
	ld (ix+FCB_ACCESS),a
	ld (ix+FCB_TRACK),b
	ld (ix+FCB_SECTOR),c
	ld (ix+FCB_PTR),0
	push ix
	pop de
	inc de
	inc de				; FCB_NAME
	call fnam_hl
	ld bc,8
	ldir
	call fcb_dk
	ld a,(iy+DK)
	ld (hl),a
	call pwroff
	ei
	pop hl
	ret

; cmd_print: PR# "name",v1[,v2 ...]. Each value is evaluated as PRINT
; evaluates it and written as PRINT writes it, a comma between two, CR
; after the last.
cmd_print:
	call program_only
	call csi
	call fcb_open_named
	ld a,(ix+FCB_ACCESS)
	or a
	ld a,E_WRITE
	jp z,dos_error
	call skipbl
	cp ','
	jp nz,syntax_error
print_value:
	call skipbl_next
	call B_EVALANY
	push hl
	call fcb_claim
	ld a,(B_VALTYPE)
	cp 3
	jr z,print_string
	call B_NUMTEXT			; HL = the number's text
print_number:
	ld a,(hl)
	or a
	jr z,print_blank
	call put_byte
	inc hl
	jr print_number
print_blank:
	ld a,' '
	call put_byte
	jr print_next
print_string:
	call B_STRUSE			; A = the length, DE = the text
	ld b,a
	inc b
	jr print_string_n
print_string_l:
	ld a,(de)
	call put_byte
	inc de
print_string_n:
	djnz print_string_l
print_next:
	pop hl
	call skipbl
	cp ','
	jr nz,print_end
	call put_byte
	jr print_value
print_end:
	call stmt_end
	ld a,13
	jp put_byte

; cmd_input: IN# "name",v1[,v2 ...]. A value of the file into each
; variable, from the record on from where the last IN# left it; the rest of
; the record passed over afterwards.
cmd_input:
	call program_only
	call csi
	call fcb_open_named
	ld a,(ix+FCB_ACCESS)
	or a
	ld a,E_READ
	jp nz,dos_error
	call skipbl
	cp ','
	jp nz,syntax_error
	ex de,hl			; room on the stack for a value: 256
	ld hl,(B_FRETOP)		; bytes, and BASIC's 128 between it and
	ld bc,256+128			; the variables
	add hl,bc
	jr c,input_no_room
	ld b,h
	ld c,l
	ld hl,0
	add hl,sp
	or a
	sbc hl,bc
	jr c,input_no_room
	ld hl,-256
	add hl,sp
	ld sp,hl
	ld (iy+UBFR),l
	ld (iy+UBFR+1),h
	ex de,hl
input_var:
	call skipbl_next
	call B_GETVAR			; DE = its value, A = its type
	push hl
	push de
	push af
	call fcb_claim
	call field_read			; B = the value's length
	pop af
	push af
	cp 3
	jr z,input_string
	ld l,(iy+UBFR)			; a number: its text ended by 0
	ld h,(iy+UBFR+1)
	ld e,b
	ld d,0
	add hl,de
	ld (hl),0
	ld l,(iy+UBFR)
	ld h,(iy+UBFR+1)
	call B_NUMPARSE
	jr nc,input_assign
	ld hl,s_zero			; no number: 0
	call B_NUMPARSE
	jr input_assign
input_string:
	ld l,(iy+UBFR)
	ld h,(iy+UBFR+1)
	ld a,b
	call B_STRNEW
input_assign:
	pop af
	pop de
	call B_ASSIGN
	pop hl
	call skipbl
	cp ','
	jr z,input_var
	call stmt_end
	ld a,(iy+FIELDEND)		; the rest of the record
	cp ','
	call z,record_skip
	ex de,hl
	ld hl,256
	add hl,sp
	ld sp,hl
	ex de,hl
	ret
input_no_room:
	ld hl,s_no_memory
	jp dos_report
s_zero:	db "0",0
s_no_memory:
	db "?OUT OF MEMORY ERROR",0

; cmd_close: CLOSE "name". A file written has its last sector written; the
; FCB is free again.
cmd_close:
	call program_only
	call name_only
	push hl
	call fcb_open_named
	ld a,(ix+FCB_FLAG)
	cp 2
	jr nz,close_free
	ld a,(ix+FCB_ACCESS)
	or a
	call nz,fcb_write
	call fcb_ix
close_free:
	ld (ix+FCB_FLAG),0
	pop hl
	ret

; ---------------------------------------------------------------- the FCBs

; fcb_ix: IX at the FCB FILNO. Changes AF.
fcb_ix:
	push de
	push iy
	pop ix
	ld de,FCB1
	ld a,(iy+FILNO)
	or a
	jr z,fcb_ix_1
	ld de,FCB2
fcb_ix_1:
	add ix,de
	pop de
	ret

; fcb_dk: HL at the drive of the FCB FILNO's file. Changes AF.
fcb_dk:
	push de
	push iy
	pop hl
	ld a,(iy+FILNO)
	add a,FCBDK
	ld e,a
	ld d,0
	add hl,de
	pop de
	ret

; fcb_named: the FCB open with the name FNAM: Z and FILNO = it, IX at it;
; NZ when there is none. Keeps HL; changes AF, DE, IX.
fcb_named:
	ld (iy+FILNO),0
	call fcb_is_named
	ret z
	ld (iy+FILNO),1
fcb_is_named:
	call fcb_ix
	ld a,(ix+FCB_FLAG)
	or a
	jr z,fcb_named_no
	push hl
	push ix
	pop hl
	call name_cmp
	pop hl
	ret
fcb_named_no:
	inc a				; NZ
	ret

; fcb_open_named: fcb_named, or ERROR 5, ?FILE NOT OPEN.
fcb_open_named:
	call fcb_named
	ret z
	ld a,E_NOTOPEN
	jp dos_error

; fcb_unused: a free FCB: Z and FILNO = it; NZ when both are in use.
; Changes AF, IX.
fcb_unused:
	ld (iy+FILNO),0
	call fcb_ix
	ld a,(ix+FCB_FLAG)
	or a
	ret z
	ld (iy+FILNO),1
	call fcb_ix
	ld a,(ix+FCB_FLAG)
	or a
	ret

; fcb_at: TRCK and SCTR at the FCB FILNO's sector. Changes AF, IX.
fcb_at:
	call fcb_ix
	ld a,(ix+FCB_TRACK)
	ld (iy+TRCK),a
	ld a,(ix+FCB_SECTOR)
	ld (iy+SCTR),a
	ret

; fcb_io_begin: the FCB FILNO's drive in DK for its file's sectors (DK kept
; in DKSAVE), interrupts off, the drive on. fcb_io_end: the drive off, DK
; as it was, interrupts on. io_error: the same, and ERROR A. Change AF, BC,
; HL.
fcb_io_begin:
	ld a,(iy+DK)
	ld (iy+DKSAVE),a
	call fcb_dk
	ld a,(hl)
	ld (iy+DK),a
	di
	jp drive_on
fcb_io_end:
	call pwroff
	ld a,(iy+DKSAVE)
	ld (iy+DK),a
	ei
	ret
io_error:
	ld b,a
	call fcb_io_end
	ld a,b
	jp dos_error

; fcb_read, fcb_write: the FCB FILNO's sector read into the buffer, or
; written from it, on its file's drive. Errors go to ERROR. Change AF, BC,
; DE, HL, IX, BC'.
fcb_read:
	call fcb_io_begin
	call fcb_at
	call read
	jr fcb_io_done
fcb_write:
	call fcb_io_begin
	call fcb_at
	call write
fcb_io_done:
	jp nz,io_error
	jp fcb_io_end

; fcb_claim: the sector buffer made the FCB FILNO's: the other lets it go,
; and this one's sector is read in, unless the buffer holds it already.
; Out: IX at the FCB. Errors go to ERROR. Keeps HL, DE.
fcb_claim:
	call fcb_ix
	ld a,(ix+FCB_FLAG)
	cp 2
	ret z
	push hl
	push de
	call buf_release
	call fcb_read
	call fcb_ix
	ld (ix+FCB_FLAG),2
	pop de
	pop hl
	ret

; buf_release: the FCB whose sector the buffer holds (flag 2) lets it go,
; with it written out first when its file is open for writing. FILNO is
; kept. Errors go to ERROR. Changes AF, BC, DE, HL, IX, BC'.
buf_release:
	ld a,(iy+FILNO)
	push af
	xor a
	call buf_release_fcb
	ld a,1
	call buf_release_fcb
	pop af
	ld (iy+FILNO),a
	ret
buf_release_fcb:
	ld (iy+FILNO),a
	call fcb_ix
	ld a,(ix+FCB_FLAG)
	cp 2
	ret nz
	ld (ix+FCB_FLAG),1
	ld a,(ix+FCB_ACCESS)
	or a
	ret z
	jp fcb_write

; files_sync: the sector buffer free for another use (buf_release), and
; the map buffer no longer taken to be the data files' disk's, since what
; comes next may read another disk's map into it. Every command but PR#,
; IN# and CLOSE comes here first. Errors go to ERROR. Keeps BC, HL.
files_sync:
	push hl
	push bc
	call buf_release
	ld (iy+MAPDRV),0
	pop bc
	pop hl
	ret

; cmd_sync: the dispatcher's call with C = the command about to run:
; files_sync, but for PR#, IN# and CLOSE, which see to the buffer
; themselves. Keeps BC, HL.
cmd_sync:
	ld a,c
	cp C_PRINT
	ret nc
	jr files_sync

; buf_zero: the buffer's 128 bytes 0. Changes B, HL.
buf_zero:
	ld l,(iy+DBFR)
	ld h,(iy+DBFR+1)
	ld b,128
buf_zero_l:
	ld (hl),0
	inc hl
	djnz buf_zero_l
	ret

; ---------------------------------------------------------------- bytes

; put_byte: A into the file FILNO, open for writing and its sector in the
; buffer, at its place; when the sector is full the next one is taken first
; (alloc_next). Errors go to ERROR. Keeps BC, DE, HL.
put_byte:
	push hl
	push de
	push bc
	push af
	call fcb_ix
	ld a,(ix+FCB_PTR)
	cp FILE_BYTES
	call nc,alloc_next
	call fcb_ix
	ld e,(ix+FCB_PTR)
	inc (ix+FCB_PTR)
	ld d,0
	ld l,(iy+DBFR)
	ld h,(iy+DBFR+1)
	add hl,de
	pop af
	ld (hl),a
	pop bc
	pop de
	pop hl
	ret

; alloc_next: the file FILNO's sector in the buffer is full and more is to
; come: the first free sector is taken, the full one linked to it and
; written, the new one written empty and the map saved; the buffer then
; holds the new sector, the place in it 0. When the map buffer may not hold
; this disk's map (MAPDRV), the map is read first, the full sector written
; before and read back after. ?DISK FULL (ERROR 7) when no sector is free,
; the full one written as the file's last. Errors go to ERROR. Changes AF,
; BC, DE, HL, IX, BC'.
alloc_next:
	call fcb_io_begin
	call fcb_at
	ld a,(iy+MAPDRV)
	cp (iy+DK)
	jr z,alloc_map
	call write
	jp nz,io_error
	call map_read
	jp nz,io_error
	ld a,(iy+DK)
	ld (iy+MAPDRV),a
	call fcb_at
	call read
	jp nz,io_error
alloc_map:
	call map
	jr z,alloc_link
	call fcb_at
	call write
	ld a,E_FULL
	jp io_error
alloc_link:
	ld l,(iy+DBFR)
	ld h,(iy+DBFR+1)
	ld de,FILE_BYTES
	add hl,de
	ld a,(iy+NTRK)
	ld (hl),a
	inc hl
	ld a,(iy+NSCT)
	ld (hl),a
	call fcb_at
	call write
	jp nz,io_error
	call fcb_ix
	ld a,(iy+NTRK)
	ld (ix+FCB_TRACK),a
	ld a,(iy+NSCT)
	ld (ix+FCB_SECTOR),a
	ld (ix+FCB_PTR),0
	call buf_zero
	call fcb_at
	call write
	jp nz,io_error
	call map_write
	jp nz,io_error
	call buf_zero
	jp fcb_io_end

; get_byte: the next byte of the file FILNO, open for reading and its
; sector in the buffer: A, no carry; the next sector is read when this one
; is used up (errors go to ERROR). At the end of the data (a 00 byte, or
; the end of the last sector) carry, and the file stays there. Keeps BC,
; DE, HL.
get_byte:
	push hl
	push de
	push bc
	call fcb_ix
	ld a,(ix+FCB_PTR)
	cp FILE_BYTES
	jr c,get_byte_here
	ld l,(iy+DBFR)
	ld h,(iy+DBFR+1)
	ld de,FILE_BYTES
	add hl,de
	ld a,(hl)
	or a
	jr z,get_byte_end		; the last sector
	ld (ix+FCB_TRACK),a
	inc hl
	ld a,(hl)
	ld (ix+FCB_SECTOR),a
	ld (ix+FCB_PTR),0
	call fcb_read
	call fcb_ix
	xor a
get_byte_here:
	ld l,(iy+DBFR)
	ld h,(iy+DBFR+1)
	ld e,a
	ld d,0
	add hl,de
	ld a,(hl)
	or a
	jr z,get_byte_end
	inc (ix+FCB_PTR)
	jr get_byte_out			; (carry clear)
get_byte_end:
	scf
get_byte_out:
	pop bc
	pop de
	pop hl
	ret

; field_read: the next value of the file FILNO (reading, its sector in the
; buffer) into the room at UBFR, as IN# takes it (above): B = its length.
; FIELDEND = what ended it: ',', 13, or 0 at the end of the data. ERROR 15,
; ?ILLEGAL READ, when the data ends before it. Changes AF, BC, DE.
field_read:
	ld e,(iy+UBFR)
	ld d,(iy+UBFR+1)
	ld b,0
field_blank:
	call get_byte
	jr c,field_none
	cp ' '
	jr z,field_blank
	cp '"'
	jr z,field_quoted
field_char:
	cp ','
	jr z,field_end
	cp 13
	jr z,field_end
	call field_keep
	call get_byte
	jr nc,field_char
field_data_end:
	xor a
field_end:
	ld (iy+FIELDEND),a
	ret
field_quoted:
	call get_byte
	jr c,field_data_end
	cp '"'
	jr z,field_after
	call field_keep
	jr field_quoted
field_after:				; past the closing quote: to the end
	call get_byte
	jr c,field_data_end
	cp ','
	jr z,field_end
	cp 13
	jr z,field_end
	jr field_after
field_none:
	ld a,E_READ
	jp dos_error
; field_keep: A kept at DE, unless 255 are kept already.
field_keep:
	inc b
	jr z,field_full
	ld (de),a
	inc de
	ret
field_full:
	dec b
	ret

; record_skip: the rest of the record passed over, up to its CR or the
; end of the data. Changes AF.
record_skip:
	call get_byte
	ret c
	cp 13
	ret z
	jr record_skip
	ENDM
