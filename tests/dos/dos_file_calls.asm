; A machine-code program as a user writes one against the DOS's jump
; table's file routines, run as USR(0) from BASIC (assembled with pasmo,
; loaded at 9000h): 512 bytes at 9600h saved as the B file BLOCK with
; SAVEOB, looked for with SEARCH (found, and a name not there), a data file
; made with CREATE (and once more, its name taken now), the free entry
; FIND gives, the block cleared and loaded back with DKLOAD, and DKLOAD
; asked for the wrong type and for a file not there. BASIC's program
; pointers, which SAVEOB and DKLOAD use for the addresses, are kept and put
; back. Every result goes to the table at 9300h; IY is the DOS's and is
; never changed.

PWRON   equ 4008h
PWROFF  equ 400Bh
RDMAP   equ 4011h
SVMAP   equ 4017h
CREATE  equ 4026h
SEARCH  equ 402Ch
FIND    equ 402Fh
DLY     equ 4038h
DKLOAD  equ 4041h
SAVEOB  equ 4044h

FNAM    equ 1
TYPE    equ 9
SCTR    equ 17
TRCK    equ 18
NSCT    equ 21
NTRK    equ 22
DBFR    equ 49

TXTTAB  equ 78A4h
VARTAB  equ 78F9h

        org 9000h
        ld hl,(TXTTAB)          ; BASIC's pointers kept
        ld (k_start),hl
        ld hl,(VARTAB)
        ld (k_end),hl

        ld hl,9600h             ; the block: 0, 1, 2 ... 255, 0, 1 ...
        ld b,0
fill:   ld (hl),b
        inc hl
        ld (hl),b
        inc hl
        inc b
        jr nz,fill

        ld hl,n_block           ; SAVEOB: 9600h-97FFh as B:BLOCK
        call name
        ld (iy+TYPE),'B'
        ld hl,9600h
        ld (TXTTAB),hl
        ld hl,9800h
        ld (VARTAB),hl
        di
        call on
        call SAVEOB
        ld (r_save),a

        call on                 ; SEARCH: BLOCK
        call SEARCH
        ld (r_search),a
        ld a,(iy+TYPE+1)
        ld (r_type),a
        ld a,(iy+TRCK)
        ld (r_strck),a
        ld a,(iy+SCTR)
        ld (r_ssctr),a
        ex de,hl                ; the entry from byte 10: T S start end
        ld de,r_entry
        ld bc,6
        ldir
        ld hl,n_none            ; SEARCH: a name not there
        call name
        call SEARCH
        ld (r_search2),a

        call RDMAP              ; CREATE: D:NOTES, and again
        ld hl,n_notes
        call name
        ld (iy+TYPE),'D'
        call CREATE
        ld (r_create),a
        ld a,(iy+NTRK)
        ld (r_ctrk),a
        ld a,(iy+NSCT)
        ld (r_csct),a
        call SVMAP
        call CREATE
        ld (r_create2),a

        call FIND               ; FIND: the entry after NOTES
        ld (r_find),a
        ld a,(iy+SCTR)
        ld (r_fsctr),a
        ld e,(iy+DBFR)
        ld d,(iy+DBFR+1)
        or a
        sbc hl,de
        ld a,l
        ld (r_fentry),a
        call PWROFF

        ld hl,9600h             ; the block cleared
        ld b,0
wipe:   ld (hl),0
        inc hl
        ld (hl),0
        inc hl
        djnz wipe
        ld hl,0
        ld (TXTTAB),hl
        ld (VARTAB),hl
        ld hl,n_block           ; DKLOAD: BLOCK, its drive and DI its own
        call name
        ld (iy+TYPE),'B'
        ei
        call DKLOAD
        ld (r_load),a
        ld a,i                  ; interrupts on again, as they were
        push af
        pop hl
        ld a,l
        ld (r_load_ie),a
        ld hl,(TXTTAB)
        ld (r_lstart),hl
        ld hl,(VARTAB)
        ld (r_lend),hl
        ld (iy+TYPE),'T'        ; DKLOAD: the wrong type
        call DKLOAD
        ld (r_load2),a
        ld hl,n_none            ; DKLOAD: a file not there
        call name
        call DKLOAD
        ld (r_load3),a

        ld hl,(k_start)         ; BASIC's pointers back
        ld (TXTTAB),hl
        ld hl,(k_end)
        ld (VARTAB),hl
        ei
        ret

; on: the drive on and up to speed.
on:     call PWRON
        ld bc,50
        jp DLY

; name: the 8 bytes at HL into FNAM.
name:   push iy
        pop de
        inc de
        ld bc,8
        ldir
        ret

n_block: db "BLOCK   "
n_none:  db "NONE    "
n_notes: db "NOTES   "
k_start: dw 0
k_end:   dw 0

        org 9300h
r_save:    db 0FFh              ; 9300h SAVEOB's A
r_search:  db 0FFh              ; 9301h SEARCH's A
r_type:    db 0FFh              ; 9302h the type SEARCH found (IY+10)
r_strck:   db 0FFh              ; 9303h TRCK, SCTR: the directory sector
r_ssctr:   db 0FFh              ; 9304h
r_entry:   ds 6,0FFh            ; 9305h the entry's bytes 10-15 at DE
r_search2: db 0FFh              ; 930Bh SEARCH's A for NONE
r_create:  db 0FFh              ; 930Ch CREATE's A
r_ctrk:    db 0FFh              ; 930Dh NTRK, NSCT: NOTES's first sector
r_csct:    db 0FFh              ; 930Eh
r_create2: db 0FFh              ; 930Fh CREATE's A the second time
r_find:    db 0FFh              ; 9310h FIND's A
r_fsctr:   db 0FFh              ; 9311h SCTR: its directory sector
r_fentry:  db 0FFh              ; 9312h HL - DBFR: its place in the sector
r_load:    db 0FFh              ; 9313h DKLOAD's A
r_load_ie: db 0FFh              ; 9314h the flags of LD A,I after it
r_lstart:  dw 0FFFFh            ; 9315h 78A4h after it
r_lend:    dw 0FFFFh            ; 9317h 78F9h after it
r_load2:   db 0FFh              ; 9319h DKLOAD's A for the wrong type
r_load3:   db 0FFh              ; 931Ah DKLOAD's A for NONE
