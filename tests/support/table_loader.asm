; A tape's own loader for the tests: at 32768, it works through the table that follows its
; code, one entry after another:
;   0, flag, address, length   load a block through the ROM's LD-BYTES
;   1, flag, address, length   load a turbo block through the copy below
;   2, value                   write value to port 0x7FFD (a 128K's paging)
;   3, n                       wait about n half-seconds without reading the tape
;   0xFF                       the end: interrupts off, a loop at "finish"
; Each load's carry (1: loaded) goes to "results", in order.

ld_bytes    equ 0556h

            org 32768
start:      di
            ld hl,table
            ld de,results
next:       ld a,(hl)
            inc hl
            cp 0FFh
            jr z,done
            cp 2
            jr z,page
            cp 3
            jr z,wait
            push de
            ld b,a
            ld a,(hl)
            inc hl
            ld e,(hl)
            inc hl
            ld d,(hl)
            inc hl
            push de
            pop ix
            ld e,(hl)
            inc hl
            ld d,(hl)
            inc hl
            push hl
            scf
            inc b
            dec b
            jr nz,turbo_call
            call ld_bytes
            jr loaded
turbo_call: call turbo
loaded:     di
            pop hl
            pop de
            ld a,0
            adc a,0
            ld (de),a
            inc de
            jr next

page:       ld a,(hl)
            inc hl
            push bc
            ld bc,7FFDh
            out (c),a
            pop bc
            jr next

wait:       ld a,(hl)
            inc hl
            push hl
            ld b,a
wait_half:  ld hl,0
wait_inner: dec hl
            ld a,h
            or l
            jr nz,wait_inner
            djnz wait_half
            pop hl
            jr next

done:       di
finish:     jr finish

; The ROM's LD-BYTES with the timing of the test's turbo blocks: a shorter pilot pulse
; (1600 T-states) and bit pulses of 570 and 1140.
turbo:      inc d
            ex af,af'
            dec d
            di
            ld a,0Fh
            out (0FEh),a
            ld hl,t_ret
            push hl
            in a,(0FEh)
            rra
            and 20h
            or 02h
            ld c,a
            cp a
t_break:    ret nz
t_start:    call t_edge1
            jr nc,t_break
            ld hl,0415h
t_wait:     djnz t_wait
            dec hl
            ld a,h
            or l
            jr nz,t_wait
            call t_edge2
            jr nc,t_break
t_leader:   ld b,9Ch
            call t_edge2
            jr nc,t_break
            ld a,0B8h
            cp b
            jr nc,t_start
            inc h
            jr nz,t_leader
t_sync:     ld b,0C9h
            call t_edge1
            jr nc,t_break
            ld a,b
            cp 0D4h
            jr nc,t_sync
            call t_edge1
            ret nc
            ld a,c
            xor 03h
            ld c,a
            ld h,00h
            ld b,0B0h
            jr t_marker
t_loop:     ex af,af'
            jr nz,t_flag
            jr nc,t_verify
            ld (ix+00h),l
            jr t_next
t_flag:     rl c
            xor l
            ret nz
            ld a,c
            rra
            ld c,a
            inc de
            jr t_dec
t_verify:   ld a,(ix+00h)
            xor l
            ret nz
t_next:     inc ix
t_dec:      dec de
            ex af,af'
            ld b,0B2h
t_marker:   ld l,01h
t_8bits:    call t_edge2
            ret nc
            ld a,0BEh
            cp b
            rl l
            ld b,0B0h
            jp nc,t_8bits
            ld a,h
            xor l
            ld h,a
            ld a,d
            or e
            jr nz,t_loop
            ld a,h
            cp 01h
            ret
t_edge2:    call t_edge1
            ret nc
t_edge1:    ld a,16h
t_delay:    dec a
            jr nz,t_delay
            and a
t_sample:   inc b
            ret z
            ld a,7Fh
            in a,(0FEh)
            rra
            ret nc
            xor c
            and 20h
            jr z,t_sample
            ld a,c
            cpl
            ld c,a
            and 07h
            or 08h
            out (0FEh),a
            scf
            ret
t_ret:      push af
            ld a,1
            out (0FEh),a
            pop af
            ret

results:    defs 16
table:
