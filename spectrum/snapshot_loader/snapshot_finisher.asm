; The snapshot loader's last stage, placed by the PC wherever the snapshot leaves room (a
; run of equal bytes, refilled at the end) and entered with HL = its first byte. It runs
; without the ROM: it unpacks the system variables and the first stage's bytes, sets every
; register but the few the tail needs, copies the tail below the snapshot's stack pointer and
; jumps to it. It uses only relative jumps, so it runs at any address; the PC patches the
; tail's stack pointer and address into its last two instructions.
;
; Its data follow the code (see docs/SNAPSHOT_LOADER.md): a stack top, compressed blocks as
; the first stage takes them (address, tokens, 0xFF) ended by address 0, border, the 128K
; flag (then the 0x7FFD value, the 16 AY registers and the AY register selected), I, the
; interrupt mode, the tail's address and its 22 bytes, the refill's first byte (address,
; value), then AF', BC', DE', HL', IX, IY and the refill's HL, DE, BC, all popped.

                org 0
start:
                PUBLIC start
                di
                ld de, data
                add hl, de
                ld e, (hl)
                inc hl
                ld d, (hl)
                inc hl
                ex de, hl
                ld sp, hl
                ex de, hl
block:
                ld e, (hl)
                inc hl
                ld d, (hl)
                inc hl
                ld a, d
                or e
                jr z, machine
token:
                ld a, (hl)
                inc hl
                cp 0xFF
                jr z, block
                cp 0x80
                jr nc, match
                ld c, a
                ld b, 0
                inc bc
                ldir
                jr token
match:
                sub 0x7D
                ld c, (hl)
                inc hl
                ld b, (hl)
                inc hl
                push hl
                ld h, d
                ld l, e
                and a
                sbc hl, bc
                ld c, a
                ld b, 0
                ldir
                pop hl
                jr token

machine:
                ld a, (hl)
                inc hl
                out (0xFE), a
                ld a, (hl)
                inc hl
                or a
                jr z, modes
                ; 128K: the paging port last of the memory (it may lock paging), then the AY.
                ld a, (hl)
                inc hl
                ld bc, 0x7FFD
                out (c), a
                ld e, 0
sound:
                ld b, 0xFF
                out (c), e
                ld a, (hl)
                inc hl
                ld b, 0xBF
                out (c), a
                inc e
                ld a, e
                cp 16
                jr nz, sound
                ld b, 0xFF
                ld a, (hl)
                inc hl
                out (c), a
modes:
                ld a, (hl)
                inc hl
                ld i, a
                ld a, (hl)
                inc hl
                im 0
                or a
                jr z, tail
                im 1
                dec a
                jr z, tail
                im 2
tail:
                ld e, (hl)
                inc hl
                ld d, (hl)
                inc hl
                ld bc, 22
                ldir
                ld e, (hl)
                inc hl
                ld d, (hl)
                inc hl
                ld a, (hl)
                inc hl
                ld (de), a
                ld sp, hl
                pop af
                ex af, af'
                pop bc
                pop de
                pop hl
                exx
                pop ix
                pop iy
                pop hl
                pop de
                pop bc
tail_stack:
                PUBLIC tail_stack
                ld sp, 0
tail_jump:
                PUBLIC tail_jump
                jp 0
data:
                PUBLIC data
