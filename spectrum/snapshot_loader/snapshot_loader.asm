; The snapshot loader's first stage. LOAD *"b" CODE puts it at 0x6000 and the bootstrap
; starts it; it then takes a stream of commands through the Interface 1 ROM's byte input
; (RST 8, hook code 0x1D) and writes the snapshot's RAM, everywhere but in the system
; variables (which the ROM needs until the last byte) and in itself. Its last command jumps
; to the finishing stage, which the stream has put in place. docs/SNAPSHOT_LOADER.md tells
; the whole plan and the stream's format.
;
; Commands (one byte each, then their operands):
;   1, address (2): a compressed block, unpacked from address upward
;   2, value: value goes to port 0x7FFD (and BANK_M), paging a 128K bank in at 0xC000
;   3, address (2): jump there, with HL = address
;   4, entry (2), address (2), count (2): count bytes through the fast receiver, whose entry
;      for the chosen speed is given, to address; it returns when all came or it gave up
;   5, source (2), address (2): a compressed block whose tokens the fast receiver put at
;      source, at the end of the place it unpacks into; it ends where the two meet
; A compressed block is a list of tokens ended by 0xFF:
;   0x00-0x7F  n: n + 1 literal bytes follow
;   0x80-0xFE  n, offset (2): copy n - 0x7D bytes (3 to 129) from offset bytes back

ERR_SP          equ 0x5C3D
BANK_M          equ 0x5B5C
BCHAN_IN        equ 0x1D

                org 0x6000
start:
                PUBLIC start
                di
                ld sp, stack_top
                ; A BREAK while loading ends in the ROM's error handler, which returns
                ; through ERR_SP: the machine is half overwritten by then, so reset it.
                ld hl, 0
                push hl
                ld (ERR_SP), sp
next_command:
                xor a
                ld (in_place), a
                call get_byte
                dec a
                jr z, data_block
                dec a
                jr z, page_bank
                dec a
                jr z, jump
                dec a
                jr z, fast_bytes
                call get_word
                push hl
                call get_word
                ex de, hl
                pop hl
                ld (source), hl
                ld a, 1
                ld (in_place), a
                jr token

jump:
                call get_word
                jp (hl)

fast_bytes:
                call get_word
                ld (fast_entry + 1), hl
                call get_word
                push hl
                call get_word
                ex de, hl
                pop hl
fast_entry:
                call 0
                jr next_command

page_bank:
                call get_byte
                ld (BANK_M), a
                ld bc, 0x7FFD
                out (c), a
                jr next_command

data_block:
                call get_word
                ex de, hl
token:
                ; Unpacked in place, the block ends where the writing meets the reading
                ; (both at 0 for a block that ends at the top of memory).
                ld a, (in_place)
                or a
                jr z, read_token
                ld hl, (source)
                sbc hl, de
                jr z, next_command
read_token:
                call get_byte
                cp 0xFF
                jr z, next_command
                cp 0x80
                jr nc, match
                ld b, a
                inc b
                ld a, (in_place)
                or a
                jr nz, literal_in_place
literal:
                call get_byte
                ld (de), a
                inc de
                djnz literal
                jr token
literal_in_place:
                ; Straight from the reading to the writing, which never lies above it.
                ld c, b
                ld b, 0
                ld hl, (source)
                ldir
                ld (source), hl
                jr token
match:
                sub 0x7D
                ld c, a
                call get_word
                push de
                ex de, hl
                and a
                sbc hl, de
                pop de
                ld b, 0
                ldir
                jr token

; Two bytes of the stream in HL, low first.
get_word:
                call get_byte
                ld l, a
                call get_byte
                ld h, a
                ret

; One byte of the stream in A: from memory at source while a block is unpacked in place,
; else through the ROM. The ROM's routine gives up after a while with carry clear, and
; keeps no promise about other registers.
get_byte:
                push bc
                push de
                push hl
                ld a, (in_place)
                or a
                jr z, wait_byte
                ld hl, (source)
                ld a, (hl)
                inc hl
                ld (source), hl
                jr got_byte
wait_byte:
                rst 8
                defb BCHAN_IN
                jr nc, wait_byte
got_byte:
                pop hl
                pop de
                pop bc
                ret

in_place:
                defb 0
source:
                defw 0

; Room for the ROM's own calls and for an interrupt on top of them.
                defs 80
stack_top:
end_of_loader:
                PUBLIC end_of_loader
