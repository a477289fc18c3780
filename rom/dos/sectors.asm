; Tallix DOS: whole sectors and the map. The map is the last sector of
; track 0: bit s mod 8 of byte 2(t-1)+(s>=8) is set while sector s of
; track t (1-39) is in use; the map buffer holds its first 80 bytes (78 in
; use, the rest of the sector is 0).

DOS_SECTORS	MACRO
; clear: CLEAR (0x4014). Writes 128 zeros to sector SCTR of track TRCK. The
; drive must be on and interrupts off. In: TRCK, SCTR. Errors go to ERROR.
; Changes AF, BC, DE, HL, IX, BC'.
clear:	ld l,(iy+DBFR)
	ld h,(iy+DBFR+1)
	ld b,128
clear_l:
	ld (hl),0
	inc hl
	djnz clear_l
	call write
	ret z
	jp dos_error

; rdmap: RDMAP (0x4011). The map sector into the map buffer. The drive
; must be on and interrupts off. Out: TRCK 0, SCTR 15. Errors go to ERROR.
; Changes AF, BC, DE, HL.
rdmap:	call map_read
	ret z
	jp dos_error

; map_read: RDMAP with READ's error in A instead of ERROR: the map sector
; into the map buffer. The drive must be on and interrupts off. Out: A = 0
; and Z; 9, 10 or 17 and NZ. TRCK 0, SCTR 15. Changes AF, BC, DE, HL.
map_read:
	call at_map
	call read
	ret nz
	ld l,(iy+DBFR)
	ld h,(iy+DBFR+1)
	ld e,(iy+MAPADR)
	ld d,(iy+MAPADR+1)
	ld bc,MAPBYTES
	ldir
	xor a
	ret

; svmap: SVMAP (0x4017). The map buffer to the map sector, the rest of the
; sector 0. The drive must be on and interrupts off. Out: TRCK 0, SCTR 15.
; Errors go to ERROR. Changes AF, BC, DE, HL, IX, BC'.
svmap:	call map_write
	ret z
	jp dos_error

; map_write: SVMAP with WRITE's error in A instead of ERROR, for the
; commands that tidy up before they report it: the map buffer to the map
; sector, the rest of the sector 0. The drive must be on and interrupts
; off. Out: A = 0 and Z; 4, 9 or 17 and NZ. Changes AF, BC, DE, HL, IX, BC'.
map_write:
	ld l,(iy+MAPADR)
	ld h,(iy+MAPADR+1)
	ld e,(iy+DBFR)
	ld d,(iy+DBFR+1)
	ld bc,MAPBYTES
	ldir
	ex de,hl
	ld b,128-MAPBYTES
map_write_l:
	ld (hl),0
	inc hl
	djnz map_write_l
	call at_map
	jp write

; at_map: TRCK and SCTR at the map sector. Changes nothing else.
at_map:	ld (iy+TRCK),DIR_TRACK
	ld (iy+SCTR),MAP_SECTOR
	ret

; map: MAP (0x4029). Takes the first free sector in the map buffer, in the
; order track 1 sector 0 to 15, track 2 ..., and marks it used; the disk is
; not touched (SVMAP writes the map back). Out: A = 0 and Z, NTRK and NSCT
; the sector taken; A = 7 and NZ when every sector is in use. Changes AF,
; BC, DE, HL.
map:	ld l,(iy+MAPADR)
	ld h,(iy+MAPADR+1)
	ld c,0				; the byte
map_byte:
	ld a,(hl)
	inc a
	jr nz,map_free
	inc hl
	inc c
	ld a,c
	cp MAP_USED
	jr c,map_byte
	ld a,E_FULL
	or a
	ret
map_free:
	ld b,0				; the bit
	ld e,1
map_bit:
	ld a,(hl)
	and e
	jr z,map_take
	inc b
	sla e
	jr map_bit
map_take:
	ld a,(hl)
	or e
	ld (hl),a
	ld a,c
	srl a
	inc a
	ld (iy+NTRK),a
	ld a,c
	and 1
	rlca
	rlca
	rlca
	add a,b
	ld (iy+NSCT),a
	xor a
	ret
	ENDM
