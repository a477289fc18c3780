; Routines that drive the disk controller the machine's way, for the tests
; and the benchmark: the processor steps the head, polls the read toggle and
; shifts the cells in itself, and times every cell it writes. Assembled with
; pasmo into a binary loaded at 8000h; each entry point runs with interrupts
; off and ends with HALT, its outcome in `result` (0 done, 4 write-protected,
; 9 sector not found, 10 bad checksum).
;
; Reading: a clock pulse flips the toggle (port 12h bit 7) to 1; a read of
; port 11h 59-81 cycles later, past the data pulse a 1 adds 46 cycles after
; the clock, shifts in the cell and clears the toggle. The poll takes 22
; cycles, so no clock is missed, and every path back to it is short enough
; to catch the next one before its data pulse.

LATCH   equ 10h
DATA    equ 11h
POLL    equ 12h
WPROT   equ 13h
NOWRITE equ 40h                 ; WRITE REQUEST high: not writing
WDATA   equ 20h

        org 8000h
        jp recalibrate          ; 8000h
        jp seek_only            ; 8003h
        jp read_sector          ; 8006h
        jp write_sector         ; 8009h
        jp write_track          ; 800Ch
        jp read_disk            ; 800Fh
        jp step_only            ; 8012h
        jp power_off            ; 8015h

        org 8040h
drive:  db 10h                  ; 8040h the drive's select bit: 10h drive 1, 80h drive 2
track:  db 0                    ; 8041h the track wanted
sector: db 0                    ; 8042h the sector wanted
result: db 0                    ; 8043h
curtrk: db 0                    ; 8044h the track the routines believe the head is on
phase:  db 1                    ; 8045h the phase left on: 1, 2, 4 or 8
force:  db 0                    ; 8046h write even when port 13h says protected
halfs:  db 0                    ; 8047h half-steps for step_only
dir:    db 0                    ; 8048h step_only's direction: 1 in, 0 out
        db 0
count:  dw 0                    ; 804Ah bytes write_track sends from 9000h
errors: dw 0                    ; 804Ch read_disk: sectors that could not be read
passes: dw 0                    ; 804Eh read_disk: whole disks read
sum:    dw 0                    ; 8050h read_disk: the first data byte of every sector read, summed

        org 8100h
sbuf:   ds 128                  ; the sector's data, read or to write
        org 8200h
dbuf:   ds 130                  ; the data and the sum, as read after the DAM
        org 8300h
idbuf:  ds 3                    ; track, sector, check, as read after the IDAM
        org 8400h
wbuf:   db 80h,80h,80h,80h,80h,0,0C3h,18h,0E7h,0FEh ; what WRITE sends before the data
        ds 130

        org 8600h

; --- entry points -------------------------------------------------------

recalibrate:
        di
        call recal
        xor a
        ld (result),a
        halt

seek_only:
        di
        call seek
        xor a
        ld (result),a
        halt

step_only:
        di
        call select
        ld a,(halfs)
        ld b,a
so1:    push bc
        call halfstep
        pop bc
        djnz so1
        xor a
        ld (result),a
        halt

read_sector:
        di
        call rd_sector
        ld (result),a
        halt

write_sector:
        di
        call wr_sector
        ld (result),a
        halt

power_off:
        ld a,NOWRITE
        out (LATCH),a
        halt

; Formats a track: seeks, then sends `count` bytes from 9000h in one write,
; wherever the disk is under the head.
write_track:
        di
        call seek
        call protected
        jr z,wt1
        ld a,4
        ld (result),a
        halt
wt1:    ld ix,9000h
        ld bc,(count)
        call write_block
        xor a
        ld (result),a
        halt

; Reads every sector of the disk in order, again and again.
read_disk:
        di
        call recal
rd_pass:
        xor a
        ld (track),a
rd_trk: xor a
        ld (sector),a
rd_sec: call rd_sector
        or a
        jr z,rd_ok
        ld hl,(errors)
        inc hl
        ld (errors),hl
        jr rd_next
rd_ok:  ld a,(sbuf)
        ld hl,(sum)
        add a,l
        ld l,a
        jr nc,rd_add
        inc h
rd_add: ld (sum),hl
rd_next:
        ld a,(sector)
        inc a
        ld (sector),a
        cp 16
        jr nz,rd_sec
        ld a,(track)
        inc a
        ld (track),a
        cp 40
        jr nz,rd_trk
        ld hl,(passes)
        inc hl
        ld (passes),hl
        jr rd_pass

; --- the drive and the stepper ---------------------------------------------

; The drive on, its phase on, not writing.
select: ld a,(drive)
        or NOWRITE
        ld b,a
        ld a,(phase)
        or b
        out (LATCH),a
        ret

; Back to track 0: 24 times phases 3, 2, 1, 0 pulsed on and off, 96
; half-steps out against the stop; then phase 0 left on.
recal:  ld a,(drive)
        or NOWRITE
        out (LATCH),a
        ld b,24
rc1:    push bc
        ld a,8
        call pulse
        ld a,4
        call pulse
        ld a,2
        call pulse
        ld a,1
        call pulse
        pop bc
        djnz rc1
        ld a,1
        ld (phase),a
        call select
        xor a
        ld (curtrk),a
        ret

pulse:  ld b,a
        ld a,(drive)
        or NOWRITE
        or b
        out (LATCH),a
        call stepwait
        ld a,(drive)
        or NOWRITE
        out (LATCH),a
        jp stepwait

; Half a track in (`dir` 1) or out: the old phase off, the next one on.
halfstep:
        ld a,(drive)
        or NOWRITE
        out (LATCH),a
        ld a,(dir)
        or a
        ld a,(phase)
        jr z,hs_out
        add a,a
        cp 10h
        jr nz,hs_set
        ld a,1
        jr hs_set
hs_out: srl a
        jr nz,hs_set
        ld a,8
hs_set: ld (phase),a
        call select
stepwait:
        ld bc,40
sw1:    dec bc
        ld a,b
        or c
        jr nz,sw1
        ret

; From `curtrk` to `track`, two half-steps a track.
seek:   call select
sk1:    ld a,(track)
        ld b,a
        ld a,(curtrk)
        cp b
        ret z
        jr c,sk_in
        dec a
        ld (curtrk),a
        xor a
        jr sk2
sk_in:  inc a
        ld (curtrk),a
        ld a,1
sk2:    ld (dir),a
        call halfstep
        call halfstep
        jr sk1

; Z when the disk may be written (or `force` says to write anyway).
protected:
        in a,(WPROT)
        and 80h
        ret z
        ld a,(force)
        cp 1
        ret

; NZ once a pulse has come within 256 polls of clearing the toggle; Z when
; none does: no disk is turning under the head.
pulses: in a,(DATA)
        ld bc,POLL              ; B = 0: 256 polls
pu1:    in a,(c)                ; 12
        jp m,pu2                ; 10
        djnz pu1                ; 13
        xor a
        ret
pu2:    or a
        ret

; --- reading ------------------------------------------------------------------

; Shifts in the next eight cells: A = the byte. Cycles in the comments.
CELLS8  macro
        local cell
        ld b,8                  ; 7
cell:   in a,(c)                ; 12 the toggle: a clock has come
        jp p,cell               ; 10
        ex (sp),hl              ; 19 past the data pulse
        ex (sp),hl              ; 19
        in a,(DATA)             ; 11 the cell shifted in: A = the last eight
        dec b                   ; 4
        jp nz,cell              ; 10
        endm

; Hunts cell by cell for the mark m1 m2 m3 m4, HL cells at most (0: 65,536,
; three turns), then reads `count` bytes after it into `buffer`; jumps to
; `lost` when the cells run out. The first byte is hunted for, each of the
; others read and checked as it comes: a mark's first byte found in data
; costs one byte before the hunt goes on.
HUNT    macro m1, m2, m3, m4, buffer, count, lost
        local hunt, hpoll, hmiss, rbyte, hdone
        ld c,POLL
        in a,(DATA)             ; clear the toggle
hunt:   ld e,m1
hpoll:  in a,(c)                ; 12
        jp p,hpoll              ; 10
        ex (sp),hl              ; 19
        ex (sp),hl              ; 19
        in a,(DATA)             ; 11
        cp e                    ; 4
        jp nz,hmiss             ; 10
        CELLS8
        cp m2                   ; 7
        jp nz,hunt              ; 10
        CELLS8
        cp m3
        jp nz,hunt
        CELLS8
        cp m4
        jp nz,hunt
        ld de,buffer            ; 10
rbyte:  CELLS8
        ld (de),a               ; 7
        inc de                  ; 6
        ld a,e                  ; 4
        cp low (buffer+count)   ; 7
        jp nz,rbyte             ; 10
        jp hdone
hmiss:  dec hl                  ; 6
        ld a,h                  ; 4
        or l                    ; 4
        jp nz,hpoll             ; 10
        jp lost
hdone:
        endm

; Finds the ID of `track`/`sector` (HL cells to hunt in); returns when found.
; Jumps to `lost` when the cells run out.
FINDID  macro again, lost
        HUNT 0FEh, 0E7h, 18h, 0C3h, idbuf, 3, lost
        ld a,(track)            ; 13
        ld b,a                  ; 4
        ld a,(idbuf)            ; 13
        cp b                    ; 4
        jp nz,again             ; 10
        ld a,(sector)           ; 13
        ld c,a                  ; 4
        ld a,(idbuf+1)          ; 13
        cp c                    ; 4
        jp nz,again             ; 10
        ld a,b                  ; 4
        add a,c                 ; 4
        ld b,a                  ; 4
        ld a,(idbuf+2)          ; 13
        cp b                    ; 4
        jp nz,again             ; 10 = 127
        endm

; Reads `track`/`sector` into sbuf: A = 0, 9 or 10.
rd_sector:
        call seek
        call pulses
        ld a,9
        ret z
        ld hl,0
rs_id:  FINDID rs_id, rs_lost
        push hl
        ld hl,256               ; the DAM within 32 bytes
        HUNT 0C3h, 18h, 0E7h, 0FEh, dbuf, 130, rs_nodam
        pop hl
        ld hl,dbuf
        ld de,sbuf
        ld bc,128
        ldir
        ld hl,sbuf
        ld de,0
        ld b,128
rs_sum: ld a,(hl)
        add a,e
        ld e,a
        jr nc,rs_s1
        inc d
rs_s1:  inc hl
        djnz rs_sum
        ld a,(dbuf+128)
        cp e
        jr nz,rs_bad
        ld a,(dbuf+129)
        cp d
        jr nz,rs_bad
        xor a
        ret
rs_bad: ld a,10
        ret
rs_nodam:
        pop hl
        jp rs_id
rs_lost:
        ld a,9
        ret

; --- writing ------------------------------------------------------------------

; Writes sbuf to `track`/`sector` as the DOS's WRITE does: the 140 bytes of
; wbuf two bytes after the ID's check byte. A = 0, 4 or 9.
wr_sector:
        call seek
        call protected
        ld a,4
        ret nz
        ld hl,sbuf
        ld de,wbuf+10
        ld bc,128
        ldir
        ld hl,sbuf
        ld de,0
        ld b,128
ws_sum: ld a,(hl)
        add a,e
        ld e,a
        jr nc,ws_s1
        inc d
ws_s1:  inc hl
        djnz ws_sum
        ld (wbuf+138),de
        call pulses
        ld a,9
        ret z
        ld hl,0
ws_id:  FINDID ws_id, ws_lost
        ; Counting from the clock of the check byte's first cell, its last
        ; cell was shifted in at 857-879 and the comparisons end at 1,043-
        ; 1,065; the block's first clock must come two bytes after the check
        ; byte began, at 1,824: with the 168 cycles to the first clock, it
        ; comes at 1,811-1,833.
        ld b,45
        djnz $                  ; 587
        ld ix,wbuf
        ld bc,140
        call write_block
        xor a
        ret
ws_lost:
        ld a,9
        ret

; One cell of 114 cycles: the clock, and 47 cycles later a data pulse when
; the bit shifted out of H is a 1 (the same latch value without the pulse
; otherwise). D is the latch writing with WRITE DATA low, E with it high.
CELL    macro
        out (c),e               ; 12 clock
        out (c),d               ; 12
        rl h                    ; 8
        sbc a,a                 ; 4
        and WDATA               ; 7
        or d                    ; 4
        out (c),a               ; 12 data, for a 1
        out (c),d               ; 12 = 71
        endm

; Sends BC bytes from IX, MSB first, in one write, then ends it.
write_block:
        push bc
        exx
        pop bc                  ; BC' counts the bytes
        exx
        ld a,(drive)
        ld b,a
        ld a,(phase)
        or b                    ; writing: WRITE REQUEST low
        ld d,a
        ld e,a
        set 5,e
        ld c,LATCH
        ld h,(ix+0)
        inc ix
        out (c),d
wb_byte:
        rept 6
        CELL
        ld a,(ix+0)             ; 19
        jr $+2                  ; 12
        jr $+2                  ; 12 = 114
        endm
        CELL
        ld l,(ix+0)             ; 19 the next byte
        inc ix                  ; 10
        ld a,0                  ; 7
        ld a,0                  ; 7 = 114
        CELL
        ld h,l                  ; 4
        exx                     ; 4
        dec bc                  ; 6
        ld a,b                  ; 4
        or c                    ; 4
        exx                     ; 4
        ld a,0                  ; 7
        jp nz,wb_byte           ; 10 = 114
        ld a,d
        or NOWRITE
        out (c),a
        ret
