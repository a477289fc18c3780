; Tallix DOS: ERROR (0x400E), the way every failure goes back to BASIC.
; Codes 2-16 are shown here, with " IN nnnn" when a program line was
; running, and end at BASIC's command level (READY); code 1 is BASIC's own
; ?SYNTAX ERROR and code 17 BASIC's own BREAK, which show themselves. Every
; code above 1 turns the drives off first, and every code sets the stack
; back to BASIC's.

DOS_ERRORS	MACRO
; dos_error: ERROR. In: A = the code, 1-17 (any other shows as ?DISK I/O
; ERROR). Does not return.
dos_error:
	ld sp,(B_STACK)
	cp E_SYNTAX
	jp z,B_SYNTAX
	push af
	call pwroff
	pop af
	cp E_BREAK
	jp z,B_BREAKSTOP
	or a
	jr z,error_io
	cp E_LAST+1
	jr c,error_show
error_io:
	ld a,E_IO
error_show:
	ld hl,error_texts
	ld b,a
error_find:				; the code's text is the B-th
	ld a,(hl)
	inc hl
	or a
	jr nz,error_find
	djnz error_find
; dos_report: show the message at HL as BASIC shows its errors (on a line
; of its own, " IN nnnn" after it in a program) and go to READY. For the
; errors that are BASIC's by name (?FUNCTION CODE ERROR). Does not return.
dos_report:
	ld sp,(B_STACK)
	ei
	xor a
	ld (B_OUTDEV),a
	ld a,(B_CURCOL)
	or a
	ld a,13
	call nz,B_PUTC
	call B_PUTS
	ld hl,(B_CURLINE)
	ld a,h
	and l
	inc a
	jr z,report_end
	ld hl,s_in
	call B_PUTS
	ld hl,(B_CURLINE)
	call B_PRTUINT
report_end:
	ld a,13
	call B_PUTC
	jp B_READY

; syntax_error: ?SYNTAX ERROR. Does not return.
syntax_error:
	ld a,E_SYNTAX
	jp dos_error

; fc_error: ?FUNCTION CODE ERROR, as BASIC words it. Does not return.
fc_error:
	ld hl,s_fc
	jr dos_report

; The messages, by code, each after the 0 that ends the one before.
error_texts:
	db 0
	db "?SYNTAX ERROR",0		; 1
	db "?FILE ALREADY EXISTS",0	; 2
	db "?DIRECTORY FULL",0		; 3
	db "?DISK WRITE PROTECTED",0	; 4
	db "?FILE NOT OPEN",0		; 5
	db "?DISK I/O ERROR",0		; 6
	db "?DISK FULL",0		; 7
	db "?FILE ALREADY OPEN",0	; 8
	db "?SECTOR NOT FOUND",0	; 9
	db "?CHECKSUM ERROR",0		; 10
	db "?UNSUPPORTED DEVICE",0	; 11
	db "?FILE TYPE MISMATCH",0	; 12
	db "?FILE NOT FOUND",0		; 13
	db "?DISK BUFFER FULL",0	; 14
	db "?ILLEGAL READ",0		; 15
	db "?ILLEGAL WRITE",0		; 16
	db "?BREAK",0			; 17
s_in:	db " IN ",0
s_fc:	db "?FUNCTION CODE ERROR",0
	ENDM
