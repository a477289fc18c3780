; A machine-code program as a user writes one against the DOS's jump
; table, run as USR(0) from BASIC (assembled with pasmo, loaded at 9000h):
; the drive on, a sector read and copied out, the same data inverted
; written to another sector and read back, the head stepped out and in,
; the ID of the last sector found, a free sector taken from the map and the
; map written back, the drive off. Every result goes to the table at 9300h.
; The registers and the work area's fields are the documented ones; IY is
; the DOS's and is never changed.

PWRON   equ 4008h
PWROFF  equ 400Bh
RDMAP   equ 4011h
SVMAP   equ 4017h
IDAM    equ 4023h
MAP     equ 4029h
WRITE   equ 4032h
READ    equ 4035h
DLY     equ 4038h
STPIN   equ 403Bh
STPOUT  equ 403Eh

SCTR    equ 17
TRCK    equ 18
DTRCK   equ 20
NSCT    equ 21
NTRK    equ 22
DBFR    equ 49

        org 9000h
        di
        call PWRON
        ld bc,50                ; the motor up to speed
        call DLY

        ld (iy+TRCK),1          ; track 1 sector 3 into the buffer ...
        ld (iy+SCTR),3
        call READ
        ld (r_read),a
        ld l,(iy+DBFR)          ; ... and out to 9400h
        ld h,(iy+DBFR+1)
        ld de,9400h
        ld bc,128
        ldir

        ld l,(iy+DBFR)          ; inverted, to track 2 sector 5
        ld h,(iy+DBFR+1)
        ld b,128
invert: ld a,(hl)
        cpl
        ld (hl),a
        inc hl
        djnz invert
        ld (iy+TRCK),2
        ld (iy+SCTR),5
        call WRITE
        ld (r_write),a
        ld l,(iy+DBFR)          ; the buffer cleared, the sector read back
        ld h,(iy+DBFR+1)
        ld b,128
wipe:   ld (hl),0
        inc hl
        djnz wipe
        call READ
        ld (r_reread),a
        ld l,(iy+DBFR)
        ld h,(iy+DBFR+1)
        ld de,9480h
        ld bc,128
        ldir

        ld b,7                  ; the head: 7 tracks in, 4 out
        call STPIN
        ld a,(iy+DTRCK)
        ld (r_in),a
        ld b,4
        call STPOUT
        ld a,(iy+DTRCK)
        ld (r_out),a

        ld (iy+TRCK),39         ; the last sector's ID
        ld (iy+SCTR),15
        call IDAM
        ld (r_idam),a
        push af
        pop hl
        ld a,l
        ld (r_idam_f),a
        ld a,(iy+DTRCK)
        ld (r_idam_t),a

        call RDMAP              ; a free sector taken and the map saved
        call MAP
        ld (r_map),a
        ld a,(iy+NTRK)
        ld (r_ntrk),a
        ld a,(iy+NSCT)
        ld (r_nsct),a
        call SVMAP

        call PWROFF
        ei
        ret

        org 9300h
r_read:   db 0FFh               ; 9300h READ's A
r_write:  db 0FFh               ; 9301h WRITE's A
r_reread: db 0FFh               ; 9302h READ's A, reading it back
r_in:     db 0FFh               ; 9303h DTRCK after STPIN 7
r_out:    db 0FFh               ; 9304h DTRCK after STPOUT 4
r_idam:   db 0FFh               ; 9305h IDAM's A
r_idam_f: db 0FFh               ; 9306h IDAM's flags
r_idam_t: db 0FFh               ; 9307h DTRCK after IDAM
r_map:    db 0FFh               ; 9308h MAP's A
r_ntrk:   db 0FFh               ; 9309h NTRK
r_nsct:   db 0FFh               ; 930Ah NSCT
