; Tallix BASIC: the display's two modes and the points on them.
;
; Latch bit 3 chooses the display: 0 the 32 x 16 text screen (MODE(0)), 1
; the 128 x 64 four-colour graphics screen (MODE(1)); bit 4 chooses the
; colour set, in both modes (COLOR ,bg). LATCHCOPY keeps what was written,
; as the latch cannot be read back.
;
; The points of MODE(0) are the quarters of the text screen's 2 x 2
; semigraphics blocks, 64 x 32 of them: a block is a screen byte with bit 7
; set, its colour in bits 4-6 and its four quarters in bits 3 (upper left),
; 2 (upper right), 1 (lower left) and 0 (lower right); a lit quarter shows
; the colour, the others black. The points of MODE(1) are 2-bit pixels, 32
; bytes a row, the leftmost in bits 7-6; a pixel's value 0-3 shows the first
; to the fourth colour of the set (green, yellow, blue, red, or buff, cyan,
; magenta, orange), 0 being the background.
;
; COLOR fg keeps (fg - 1) * 16 in FGCOLOR: bits 4-6 of a block in MODE(0),
; and in MODE(1) its low two bits, (fg - 1) AND 3, are the pixel value.

; MODE(0) or MODE(1): the text or the graphics screen, cleared.
st_mode:
	rst 0x08
	db '('
	call eval_byte
	push af
	rst 0x08
	db ')'
	pop af
	cp 2
	jp nc,fcerr
	push hl
	ld hl,LATCHCOPY
	res 3,(hl)
	or a
	jr z,mode_text
	set 3,(hl)
	call latch_out
	call gr_clear
	pop hl
	ret
mode_text:
	call latch_out
	call cls
	pop hl
	ret

; latch_out: the latch from its copy. Uses A.
latch_out:
	ld a,(LATCHCOPY)
	ld (LATCH),a
	ret

; COLOR fg[,bg] and COLOR ,bg: fg 1-8 (green, yellow, blue, red, buff,
; cyan, magenta, orange) for SET; bg 0 or 1, the colour set.
st_color:
	cp ','
	jr z,color_bg
	call eval_byte
	dec a
	cp 8
	jp nc,fcerr
	rlca
	rlca
	rlca
	rlca
	ld (FGCOLOR),a
	call chrgot
	cp ','
	ret nz
color_bg:
	call chrget
	call eval_byte
	cp 2
	jp nc,fcerr
	push hl
	ld hl,LATCHCOPY
	res 4,(hl)
	or a
	jr z,color_set
	set 4,(hl)
color_set:
	call latch_out
	pop hl
	ret

; CLS: the text screen, cleared. In MODE(1) it goes back to the text screen
; first, as programs that draw and then CLS:PRINT their text expect.
st_gcls:
	push hl
	ld hl,LATCHCOPY
	res 3,(hl)
	jr mode_text

; gr_clear: every pixel of the graphics screen 0, the cursor home. Keeps HL.
gr_clear:
	push hl
	ld hl,SCREEN
	ld de,SCREEN+1
	ld bc,0x07FF
	ld (hl),0
	ldir
	ld hl,SCREEN
	call setcursor
	pop hl
	ret

; gr_xy: "(x,y)" at HL for SET, RESET and POINT: the point's place in the
; current mode. Returns HL after the ')', DE = the screen byte's address,
; C = the point's bits in it, Z in MODE(0) and NZ in MODE(1). ?FUNCTION CODE
; ERROR for a point off the screen. Uses all registers.
gr_xy:	PACE PC_SET
	rst 0x08
	db '('
	call eval_byte
	push af
	rst 0x08
	db ','
	call eval_byte
	pop de				; D = x
	ld e,a				; E = y
	rst 0x08
	db ')'
	push hl
	ld a,(LATCHCOPY)
	and 0x08
	jr z,gr_xy_text
	ld a,d				; 128 x 64
	cp 128
	jr nc,gr_xy_fc
	ld a,e
	cp 64
	jr nc,gr_xy_fc
	ld l,e				; y * 32 + x / 4
	ld h,0
	add hl,hl
	add hl,hl
	add hl,hl
	add hl,hl
	add hl,hl
	ld a,d
	rrca
	rrca
	and 0x1F
	or l
	ld l,a
	ld a,d				; bits 7-6 for x AND 3 = 0, 5-4 for 1 ...
	and 3
	ld c,0xC0
	jr z,gr_xy_at
gr_xy_bits:
	srl c
	srl c
	dec a
	jr nz,gr_xy_bits
	jr gr_xy_at
gr_xy_text:
	ld a,d				; 64 x 32: a quarter of a block
	cp 64
	jr nc,gr_xy_fc
	ld a,e
	cp 32
	jr nc,gr_xy_fc
	and 0x3E			; (y / 2) * 32 + x / 2
	ld l,a
	ld h,0
	add hl,hl
	add hl,hl
	add hl,hl
	add hl,hl
	ld a,d
	srl a
	or l
	ld l,a
	ld c,8				; upper left, upper right, lower
	bit 0,d				; left, lower right: bits 3, 2, 1, 0
	jr z,gr_xy_even
	srl c
gr_xy_even:
	bit 0,e
	jr z,gr_xy_at
	srl c
	srl c
gr_xy_at:
	ld de,SCREEN
	add hl,de
	ex de,hl
	pop hl
	ld a,(LATCHCOPY)
	and 0x08
	ret
gr_xy_fc:
	jp fcerr

; SET(x,y): in MODE(1) the pixel takes the COLOR; in MODE(0) the block
; takes the COLOR and the quarter lights (a character there becomes a
; block with that quarter alone).
st_set:	call gr_xy
	ld a,(FGCOLOR)
	jr z,set_text
	rrca				; the colour's pixel value in all four
	rrca				; places of a byte, then the point's
	rrca
	rrca
	and 3
	ld b,a
	rlca
	rlca
	or b
	ld b,a
	rlca
	rlca
	rlca
	rlca
	or b
	and c
	jr gr_put
set_text:
	and 0x70
	or 0x80
	or c
	ld b,a
	ld a,(de)
	or a
	jp p,set_char			; a character: no quarter lit yet
	and 0x0F
	or b
	ld (de),a
	ret
set_char:
	ld a,b
	ld (de),a
	ret

; RESET(x,y): in MODE(1) the pixel back to the background; in MODE(0) the
; quarter dark (a character there becomes a dark block).
st_reset:
	call gr_xy
	ld a,0
	jr nz,gr_put
	ld a,(de)
	or a
	ld a,0x80
	jp p,gr_char
	xor a
; gr_put: the bits C of the byte at DE replaced by A's. Uses A, B.
gr_put:	ld b,a
	ld a,c
	cpl
	ex de,hl
	and (hl)
	or b
	ld (hl),a
	ex de,hl
	ret
gr_char:
	ld (de),a
	ret

; fn_point: POINT(x,y), HL on the POINT token. In MODE(1) the pixel's
; colour number, its value + 1: 1 for the background, 2-4 for the others,
; the same in both colour sets (programs test POINT(X,Y)<>1 for a track);
; in MODE(0) -1 when the quarter is lit, else 0. The integer into the FAC,
; HL after the ')'. Uses all registers.
fn_point:
	call chrget
	call gr_xy
	ld a,(de)
	jr z,point_text
	and c
point_shift:				; the pixel's value down to bits 1-0
	bit 0,c
	jr nz,point_value
	rrca
	srl c
	jr point_shift
point_value:
	inc a
point_int:
	push hl
	ld l,a
	ld h,0
point_set:
	call int_hl
	pop hl
	ret
point_text:
	or a
	ld b,0
	jp p,point_lit			; a character: nothing lit
	and c
	jr z,point_lit
	dec b
point_lit:
	push hl
	ld l,b
	ld h,b
	jr point_set

; con_reset: output back to the screen; from the graphics screen back to the
; text screen, cleared. The command level, its messages and BREAK show in
; text mode, as on the machine. Keeps BC, DE, HL.
con_reset:
	xor a
	ld (OUTDEV),a
	push hl
	ld hl,(CURSOR)			; the column is the screen's again
	call setcursor
	pop hl
	ld a,(LATCHCOPY)
	bit 3,a
	ret z
	res 3,a
	ld (LATCHCOPY),a
	ld (LATCH),a
	jp cls
