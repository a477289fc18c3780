; Tallix BASIC: the string engine: string space, temporary strings, string
; literals, assignment, + and the comparisons, the string functions and the
; garbage collector.
;
; A string is a 3-byte descriptor: its length (0-255), then the address of
; its text (low, high). A string in the accumulator is VALTYPE 3 with the
; descriptor's address at FACLO/FACMID (0x7921/22): the descriptor of a
; variable, or a temporary one.
;
; String space runs from STRBOT (0x78A0, the top of memory less the room
; CLEAR gave it; the processor stack grows down from the same address) up
; to MEMTOP. Texts are given out from the top down; STRFRE is the lowest
; byte in use, so the free room is STRBOT..STRFRE. When a text does not fit,
; the garbage collector moves every text still referenced to the top and
; tries once more; only then is it ?OUT OF STRING SPACE ERROR.
;
; Temporaries: the strings an expression builds on its way (a literal, the
; result of + or of a function) have their descriptors on a small stack at
; TMPDESC, NTEMP deep (?FORMULA TOO COMPLEX ERROR past that). Whoever uses a
; string up (a function taking it as argument, PRINT, a comparison) frees
; it with str_free: a temporary at the top of the stack is popped, and if
; its text was the last one given out its room comes back at once. The
; interpreter forgets all temporaries at the end of each statement
; (str_free_temps). Assigning a temporary to a variable hands its text over
; without a copy.
;
; Texts outside string space are never moved or freed: a literal points
; into the program line it stands in, and assigning it only copies the
; descriptor. Text in the typed line or the input buffer is copied into
; string space when assigned, since the next line overwrites it.
;
; The collector finds the live strings through the temporaries, the simple
; string variables (VARTAB to ARYTAB: type byte, two name bytes, then the
; value, for a string its descriptor) and the string arrays (ARYTAB to
; FRETOP: type byte, two name bytes, 2 bytes counting the bytes that follow
; them, the number of dimensions, 2 bytes per dimension, then the elements).
;
; How the interpreter passes arguments: a string operand is in the FAC, or
; by its descriptor's address in DE when a number follows it (LEFT$, MID$
; ...; str_fac checks the FAC holds a string and gives that address); the
; numbers of LEFT$, RIGHT$ and MID$ come in registers as bytes, already
; checked to be 0-255. Results go into the FAC. No routine here uses IX, IY
; or the alternate registers.

TMPEND	equ TMPDESC+3*NTEMP		; a spare slot: filling it is the error
	IF TMPDESC/256 NE (TMPEND+2)/256
	.ERROR the temporary descriptors must lie in one page
	ENDIF

; ---------------------------------------------------------------- space

; str_init: an empty string space from STRBOT to MEMTOP and no
; temporaries. CLEAR, RUN and NEW call it once STRBOT is set.
; Changes HL.
str_init:
	ld hl,(MEMTOP)
	ld (STRFRE),hl
; str_free_temps: forget all temporaries (the end of a statement).
; Changes HL.
str_free_temps:
	ld hl,TMPDESC
	ld (TMPPTR),hl
	ret

; str_alloc: room for A bytes of text, taken from the bottom of the string
; space in use; garbage is collected when they do not fit, and then
; ?OUT OF STRING SPACE ERROR if they still do not. Texts may have moved
; afterwards: read their addresses from the descriptors again.
; In: A = length. Out: DE = the room. Keeps A, BC, HL.
str_alloc:
	push hl
	push bc
	ld c,a
	ld b,0
	call salloc_fit
	jr nc,salloc_ok
	push bc
	call str_gc
	pop bc
	call salloc_fit
	jp c,oserr
salloc_ok:
	ld (STRFRE),hl
	ex de,hl
	ld a,c
	pop bc
	pop hl
	ret
; salloc_fit: HL = STRFRE - BC; carry when that is below STRBOT.
salloc_fit:
	ld hl,(STRFRE)
	or a
	sbc hl,bc
	ret c
	ld de,(STRBOT)
	rst 0x18
	ret

; ---------------------------------------------------------------- temporaries

; str_retemp: frees the string of descriptor HL (an argument used up), then
; makes the A bytes at DE the FAC's temporary. Keeps BC, DE, HL.
str_retemp:
	push de
	push af
	call str_free
	pop af
	pop de

; str_temp: a temporary descriptor for the A bytes of text at DE, which
; becomes the FAC's value (VALTYPE 3). ?FORMULA TOO COMPLEX ERROR when all
; the temporaries are taken. Keeps BC, DE, HL; changes AF.
str_temp:
	push hl
	ld hl,(TMPPTR)
	ld (FACLO),hl
	ld (hl),a
	inc hl
	ld (hl),e
	inc hl
	ld (hl),d
	inc hl
	ld (TMPPTR),hl
	ld a,l
	cp low (TMPEND+3)
	jp z,sterr
	ld a,3
	ld (VALTYPE),a
	pop hl
	ret

; str_istemp: carry when HL is the address of a temporary descriptor.
; Changes AF.
str_istemp:
	ld a,h
	xor high TMPDESC		; (carry clear)
	ret nz
	ld a,l
	sub low TMPDESC
	cp 3*NTEMP+3
	ret

; str_fac: HL = the descriptor of the FAC's string; ?TYPE MISMATCH ERROR
; when the FAC holds a number. Changes AF.
str_fac:
	ld a,(VALTYPE)
	cp 3
	jp nz,tmerr
	ld hl,(FACLO)
	ret

; str_facfree: str_fac, then str_free.
str_facfree:
	call str_fac
; str_free: the string whose descriptor is at HL is used up. A temporary is
; given up (popped when it is the top one, emptied otherwise), and when its
; text is the last one given out, its room comes back. The text can still
; be read until the next allocation.
; In: HL = the descriptor. Out: A = length, DE = text. Keeps BC, HL.
str_free:
	push bc
	ld c,(hl)
	inc hl
	ld e,(hl)
	inc hl
	ld d,(hl)
	dec hl
	dec hl
	call str_istemp
	jr nc,sfree_done
	ld a,l
	add a,3
	ld b,a
	ld a,(TMPPTR)			; the temporaries lie in one page
	cp b
	jr nz,sfree_mid
	ld (TMPPTR),hl
	jr sfree_text
sfree_mid:
	ld (hl),0			; below the top: emptied, left in place
sfree_text:
	push hl
	ld hl,(STRFRE)
	rst 0x18
	jr nz,sfree_kept
	ld b,0
	add hl,bc
	ld (STRFRE),hl
sfree_kept:
	pop hl
sfree_done:
	ld a,c
	pop bc
	ret

; str_literal: the string in quotes at HL (on its opening quote) as a
; temporary pointing into the text; HL after the closing quote, or on the 0
; that ends the line when there is none. Changes AF, BC, DE.
str_literal:
	ld bc,'"'*257
	inc hl
	call str_scan
	ld a,(hl)
	cp '"'
	ret nz
	inc hl
	ret

; str_scan: the text at HL up to the first B, C or 0 (not included) as a
; temporary pointing into it; HL on that character. DATA and INPUT take
; their unquoted items this way. ?STRING TOO LONG ERROR past 255
; characters. Changes AF, DE.
str_scan:
	ld d,h
	ld e,l
sscan_l:
	ld a,(hl)
	or a
	jr z,sscan_end
	cp b
	jr z,sscan_end
	cp c
	jr z,sscan_end
	inc hl
	jr sscan_l
sscan_end:
	push hl
	or a
	sbc hl,de
	ld a,h
	or a
	jp nz,lserr
	ld a,l
	call str_temp
	pop hl
	ret

; str_new: a new string of A bytes copied from HL, as a temporary in the
; FAC. The source must lie outside string space (a collection may run).
; Changes AF, BC, DE, HL.
str_new:
	call str_alloc
	push de
	ld c,a
	ld b,0
	or a
	jr z,snew_copied
	ldir
snew_copied:
	pop de
	jp str_temp

; str_copy: C bytes (0 for none) of the text of descriptor HL, from B
; bytes in, copied to DE. Out: DE after the copy. Keeps HL; changes AF, BC.
str_copy:
	push hl
	inc hl
	ld a,(hl)
	inc hl
	ld h,(hl)
	ld l,a
	ld a,c
	ld c,b
	ld b,0
	add hl,bc
	ld c,a
	or a
	jr z,scopy_none
	ldir
scopy_none:
	pop hl
	ret

; ---------------------------------------------------------------- assignment

; str_assign: the FAC's string becomes the value of the variable whose
; descriptor is at DE. Text in the program is pointed at; a temporary's
; text in string space is handed over; any other text (another variable's,
; the typed line's, the input buffer's) is copied into string space, so
; that no two variables share a text and no later line can change it.
; ?TYPE MISMATCH ERROR when the FAC holds a number. Keeps HL; changes AF,
; BC, DE.
str_assign:
	push hl
	push de
	call str_fac
	push hl				; stack: HL, the variable, the source
	call str_istemp
	sbc a,a
	ld b,a				; B = 0xFF for a temporary
	inc hl
	ld e,(hl)
	inc hl
	ld d,(hl)
	ld hl,(STRBOT)
	ex de,hl			; HL = the text
	rst 0x18
	jr nc,sassign_space
	ld de,(VARTAB)
	rst 0x18
	jr nc,sassign_copy		; past the program: a buffer
	ld de,(TXTTAB)
	rst 0x18
	jr nc,sassign_point
	jr sassign_copy
sassign_space:
	inc b				; a variable's text is copied, a
	jr nz,sassign_copy		; temporary's handed over
	dec b
sassign_point:
	pop hl
	pop de
	push hl
	ld a,b
	ld bc,3
	ldir				; the descriptor itself
	pop hl
	or a
	jr z,sassign_free
	ld (hl),0			; the temporary no longer owns the text
sassign_free:
	call str_free
	pop hl
	ret
sassign_copy:
	pop hl
	ld a,(hl)
	call str_alloc
	ld c,a
	ld b,0
	push de
	call str_copy
	call str_free
	pop bc				; the copy
	pop hl				; the variable's descriptor
	ld (hl),a
	inc hl
	ld (hl),c
	inc hl
	ld (hl),b
	pop hl
	ret

; ---------------------------------------------------------------- + and relations

; str_concat: left + right. In: DE = the left string's descriptor, the FAC
; the right string. Out: the FAC = the joined string, a temporary; both
; operands are freed. ?TYPE MISMATCH ERROR when the FAC holds a number,
; ?STRING TOO LONG ERROR past 255 characters. Changes AF, BC, DE, HL.
str_concat:
	call str_fac
	push hl
	ex de,hl			; HL = left, DE = right
	ld a,(de)
	add a,(hl)
	jp c,lserr
	call str_alloc
	pop bc				; the right one
	push hl
	push af
	push de				; stack: left, length, the room
	push bc
	ld c,(hl)
	ld b,0
	call str_copy
	pop hl
	ld c,(hl)
	call str_copy			; (B is 0 after a copy)
	call str_free			; the right one first: it is on top
	pop de
	pop af
	pop hl
	jp str_retemp

; str_compare: left against right by character codes; a string that is the
; start of a longer one is less. In: DE = the left string's descriptor, the
; FAC the right string. Out: A = 1 when left > right, 0 when equal, 0xFF
; when left < right, with the flags of OR A. Both operands are freed.
; ?TYPE MISMATCH ERROR when the FAC holds a number. Changes BC, DE, HL.
str_compare:
	push de
	call str_facfree
	pop hl
	push de
	push af
	call str_free			; DE = left text, A = left length
	pop bc				; B = right length
	pop hl				; HL = right text
scomp_l:
	or a
	jr z,scomp_end			; left used up
	inc b
	dec b
	jr z,scomp_res			; right used up: left greater (NZ, NC)
	ld c,a
	ld a,(de)
	cp (hl)
	jr nz,scomp_res
	inc de
	inc hl
	dec b
	ld a,c
	dec a
	jr scomp_l
scomp_end:
	cp b				; equal when the right one ends too
	ret z
scomp_res:
	sbc a,a				; carry: less
	or 1
	ret

; ---------------------------------------------------------------- functions
; Each leaves its result in the FAC; each changes AF, BC, DE, HL.

; str_len: LEN(s), s in the FAC; an integer.
str_len:
	call str_facfree
sint_a:	ld l,a
	ld h,0
	jp int_hl

; str_asc: ASC(s), s in the FAC: the code of its first character;
; ?FUNCTION CODE ERROR for an empty string.
str_asc:
	call str_facfree
	or a
	jp z,fcerr
	ld a,(de)
	jr sint_a

; str_chr: CHR$(n), n in the FAC (0-255, else ?FUNCTION CODE ERROR).
str_chr:
	call fac_byte
	ld hl,NUMBUF
	ld (hl),a
	ld a,1
	jp str_new

; str_str: STR$(x), x in the FAC: x as PRINT writes it, with the space
; before a positive number and without the one after.
str_str:
	ld a,(VALTYPE)
	cp 3
	jp z,tmerr
	call num_format
; str_text: the zero-terminated text at HL (outside string space) as a new
; string, a temporary in the FAC.
str_text:
	push hl
	xor a
	ld b,a
	ld c,a
	cpir
	ld a,c
	cpl				; the length
	pop hl
	jp str_new

; str_left: LEFT$(s,n): DE = the descriptor of s, A = n.
str_left:
	ld c,a
	ld b,0
	jr smid_from

; str_right: RIGHT$(s,n): DE = the descriptor of s, A = n.
str_right:
	ld c,a
	ld a,(de)
	sub c
	jr nc,sright_from
	xor a
sright_from:
	ld b,a
	jr smid_from

; str_mid: MID$(s,p[,n]): DE = the descriptor of s, A = p (from 1; 0 gives
; ?FUNCTION CODE ERROR), C = n (255 when it is left out).
str_mid:
	or a
	jp z,fcerr
	dec a
	ld b,a
smid_from:				; B characters in, at most C of them
	ld a,(de)
	sub b
	jr nc,smid_left
	xor a
smid_left:
	cp c
	jr c,smid_take
	ld a,c
smid_take:
	ex de,hl
	call str_alloc
	push de
	push af
	ld c,a
	call str_copy
	pop af
	pop de
	jp str_retemp

; str_val: VAL(s), s in the FAC: the number s starts with, after blanks,
; up to the first character that cannot belong to it; 0 when there is none.
; The text is copied below the stack with a 0 after it, since the number
; reader needs an end and a string's own next byte may belong to something
; else. ?OUT OF MEMORY ERROR when the stack has no room for the copy.
str_val:
	call str_facfree
	ld c,a
	ld b,0
	ld hl,(FRETOP)
	add hl,bc
	call memchk
	ld hl,0
	add hl,sp
	scf
	sbc hl,bc			; the copy with its 0 ends just below
	ld sp,hl			; the return address
	push bc
	ex de,hl
	ld a,c
	or a
	jr z,sval_copied
	ldir
sval_copied:
	xor a
	ld (de),a
	ld hl,2
	add hl,sp
sval_blank:
	ld a,(hl)
	cp ' '
	jr nz,sval_parse
	inc hl
	jr sval_blank
sval_parse:
	call num_parse
	ld hl,0
	call c,int_hl			; no number: 0
	pop bc
	ld hl,1
	add hl,sp
	add hl,bc
	ld sp,hl
	ret

; str_fre: FRE(x). For a string x (freed first) the free bytes of string
; space after collecting garbage; for a number the free bytes between the
; arrays' end (FRETOP) and the processor stack. An integer up to 32767, a
; single above.
str_fre:
	ld a,(VALTYPE)
	cp 3
	jr nz,sfre_mem
	ld hl,(FACLO)
	call str_free
	call str_gc
	ld hl,(STRFRE)
	ld de,(STRBOT)
	jr sfre_diff
sfre_mem:
	ld hl,0
	add hl,sp
	ld de,(FRETOP)
sfre_diff:
	or a
	sbc hl,de
	bit 7,h
	jp z,int_hl
	res 7,h				; 32768-65535: 0.1hhhhhhh llllllll x 2^16
	ld (FACMID),hl
	xor a
	ld (FACLO),a
	ld a,0x90
	ld (FACEXP),a
	ld a,4
	ld (VALTYPE),a
	ret

; ---------------------------------------------------------------- garbage

; str_gc: the garbage collector. Each pass walks all live descriptors
; once: those of the text moved by the pass before are pointed at its new
; place, and among the other texts in string space not yet in place the
; highest is found; it is then moved up against the texts in place (or
; MEMTOP). When none is left, STRFRE is the lowest text in place. Texts
; outside string space stay where they are. Changes AF, BC, DE, HL.
str_gc:
	ld hl,(MEMTOP)
	ld (GCTOP),hl
	ld hl,0
	ld (GCOLD),hl
sgc_pass:
	ld hl,0
	ld (GCBEST),hl
	call sgc_each
	ld hl,(GCBEST)
	ld a,h
	or l
	jr z,sgc_end
	ld (GCOLD),hl
	ld a,(GCLEN)
	ld c,a
	ld b,0
	add hl,bc
	dec hl				; its last byte
	ld de,(GCTOP)
	dec de
	lddr				; up, from the end: the places may overlap
	inc de
	ld (GCTOP),de
	jr sgc_pass
sgc_end:
	ld hl,(GCTOP)
	ld (STRFRE),hl
	ret

; sgc_each: sgc_visit for every live string descriptor: the temporaries,
; the simple string variables, the string arrays' elements.
sgc_each:
	ld hl,TMPDESC
sgc_temps:
	ld a,(TMPPTR)			; the temporaries lie in one page
	cp l
	jr z,sgc_vars0
	call sgc_visit
	inc hl
	inc hl
	inc hl
	jr sgc_temps
sgc_vars0:
	ld hl,(VARTAB)
sgc_vars:
	ld de,(ARYTAB)
	rst 0x18
	jr nc,sgc_arys0
	ld a,(hl)			; the type, also the value's length
	inc hl
	inc hl
	inc hl
	cp 3
	call z,sgc_visit
	add a,l
	ld l,a
	jr nc,sgc_vars
	inc h
	jr sgc_vars
sgc_arys0:
	ld hl,(ARYTAB)
sgc_arys:
	ld de,(FRETOP)
	rst 0x18
	ret nc
	ld a,(hl)
	inc hl
	inc hl
	inc hl
	ld e,(hl)
	inc hl
	ld d,(hl)
	inc hl				; HL = the dimensions' count
	push hl
	add hl,de
	ex (sp),hl			; stack: the next array
	cp 3
	jr nz,sgc_next
	ld e,(hl)
	ld d,0
	inc hl
	add hl,de
	add hl,de			; the first element
sgc_elems:
	pop de
	push de
	rst 0x18
	jr nc,sgc_next
	call sgc_visit
	inc hl
	inc hl
	inc hl
	jr sgc_elems
sgc_next:
	pop hl
	jr sgc_arys

; sgc_visit: the descriptor at HL: a text at GCOLD (moved by the last pass)
; is now at GCTOP; a text in string space below GCTOP and not below GCBEST
; becomes GCBEST, its length GCLEN (the longest at that address). Keeps
; HL; changes F, BC, DE; A is 3 again on return.
sgc_visit:
	ld a,(hl)
	or a
	ld a,3
	ret z
	push hl
	ld b,(hl)
	inc hl
	ld e,(hl)
	inc hl
	ld d,(hl)			; DE = the text
	ld a,(GCOLD)
	cp e
	jr nz,sgc_find
	ld a,(GCOLD+1)
	cp d
	jr nz,sgc_find
	ld de,(GCTOP)			; moved: follow it
	ld (hl),d
	dec hl
	ld (hl),e
	jr sgc_visited
sgc_find:
	ex de,hl
	ld de,(STRBOT)
	or a
	sbc hl,de
	jr c,sgc_visited		; outside string space
	add hl,de
	ld de,(GCTOP)
	sbc hl,de
	jr nc,sgc_visited		; in place already
	add hl,de			; (carry set: it wrapped round)
	ld de,(GCBEST)
	or a
	sbc hl,de
	jr c,sgc_visited		; lower than the best so far
	add hl,de			; (Z kept: the same address)
	ld (GCBEST),hl
	ld a,(GCLEN)
	jr z,sgc_same
	xor a
sgc_same:
	cp b
	jr nc,sgc_visited
	ld a,b
	ld (GCLEN),a
sgc_visited:
	pop hl
	ld a,3
	ret
