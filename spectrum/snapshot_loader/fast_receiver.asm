; A receiver faster than the Interface 1 ROM's byte input. It holds CTS up for a whole block
; and reads the bits itself from port 0xF7, at 38400 or 57600 baud (the PC sends two stop
; bits). Each block ends in two check bytes that bring both running sums of a Fletcher sum
; modulo 256, the first started at the block's number, to zero: so a bit read at the wrong
; moment, a byte lost or one too many is caught, and so is a block sent again after its ACK
; was lost, which would otherwise be taken for the next. The answer, ACK or NAK (TIMED_OUT
; when nothing came), and a check byte go back at the same speed through the Interface 1's
; own data output, and the PC sends the block again after a NAK. Without the ROM the
; receiver needs neither the system variables nor IY.
;
; stream_38400 / stream_57600: HL = where the bytes go, DE = how many (0 to 65535). They
; come in blocks of block_size bytes (the last one shorter). A block refused tries times in
; a row ends the fast path: the call returns with NZ, HL = where the rest goes and DE = how
; many bytes remain, for the ROM's pace to finish. Z when all came. Interrupts stay off;
; every register but SP, IY and the interrupt state is changed.
;
; The bit timing is counted in T-states, so this must run in uncontended memory: above
; 0x8000 on a 48K.

block_size      equ 1024
                PUBLIC block_size
tries           equ 4
                PUBLIC tries
ACK             equ 0x06
                PUBLIC ACK
NAK             equ 0x15
                PUBLIC NAK
TIMED_OUT       equ 0x18            ; the refusal of a try in which nothing came
                PUBLIC TIMED_OUT
CTS_UP          equ 0xFE            ; port 0xEF: CTS (bit 4) raised
CTS_DOWN        equ 0xEE
SENDING         equ 0xEF            ; port 0xEF: CTS down, RS-232 output (bit 0)
LINE            equ 0xF7            ; read bit 7: received data, inverted; write bit 0: sent
first_byte_rounds equ 180           ; rounds of 256 x 150 T: about 2 s for the PC to start
                PUBLIC first_byte_rounds
QUIET_POLLS     equ 0               ; 256 rounds of 38 T, about 2.8 ms with no start bit
GIVE_UP_QUIETS  equ 11              ; about 30 ms of them before giving up

                org 0x8000
start:
                PUBLIC start

stream_57600:
                PUBLIC stream_57600
                push hl
                ld hl, receive_57600
                jr stream
stream_38400:
                PUBLIC stream_38400
                push hl
                ld hl, receive_38400
stream:
                ld (receiver + 1), hl
                pop hl
                di
                xor a
                ld (block_number), a
next_block:
                ld a, d
                or e
                ret z
                ld a, tries
                ld (tries_left), a
                ; This block's length in BC: block_size, or what remains when less.
                ld bc, block_size
                push hl
                ex de, hl
                and a
                sbc hl, bc
                ex de, hl
                pop hl
                jr nc, whole_block
                ex de, hl
                add hl, bc
                ex de, hl
                ld b, d
                ld c, e
                jr try_block
whole_block:
                ex de, hl
                add hl, bc
                ex de, hl
try_block:
                push hl
                push de
                push bc
                ld d, b
                ld e, c
                call receiver
                pop bc
                pop de
                pop hl
                jr z, block_taken
                ld a, (tries_left)
                dec a
                ld (tries_left), a
                jr nz, try_block
                ; Giving up. What the PC's adapter may still hold comes in now, with CTS up,
                ; not later into the ROM's input; the PC waits for this before it goes on.
                push de
                ld bc, LINE
                ld a, CTS_UP
                out (0xEF), a
                ld d, GIVE_UP_QUIETS
give_up_quiet:
                call wait_quiet
                dec d
                jr nz, give_up_quiet
                ld a, CTS_DOWN
                out (0xEF), a
                pop de
                or a                ; NZ: the rest at the ROM's pace
                ret
block_taken:
                ld a, (block_number)
                inc a
                ld (block_number), a
                add hl, bc
                ex de, hl
                and a
                sbc hl, bc
                ex de, hl
                jr next_block

receiver:
                jp 0                ; receive_57600 or receive_38400, set by the stream
tries_left:
                defb 0
refusal:
                defb 0              ; NAK, or TIMED_OUT when nothing came
block_number:
                defb 0

; Waits for a start bit, then reads one byte into E (inverted) with the bit time given by the
; two paddings: first from the poll that saw the start bit to the first data bit's middle,
; then between data bits. A start bit that does not come in time goes to on_timeout.
BYTE_IN         macro first_pad, bit_pad, on_timeout
                call wait_start
                jp p, on_timeout
                first_pad
                rept 7
                in a, (c)
                rla
                rr e
                bit_pad
                endm
                in a, (c)
                rla
                rr e
                endm

; Paddings, in T-states. 57600 baud is 60.8 T a bit, 38400 is 91.1 T. The first data bit's
; middle is 1.5 bits after the start bit's edge, which the poll that saw it came on average
; 8.5 T after; the first padding is 5 T shorter still, as the calls between polls and the
; spacing rounded up to whole T-states make the later samples late.
PAD_7           macro
                ld a, (hl)
                endm
PAD_37          macro
                ld a, (0)
                jr $ + 2
                jr $ + 2
                endm
PAD_45          macro
                ld a, (0)
                jr $ + 2
                jr $ + 2
                nop
                nop
                endm
PAD_67          macro
                ld a, (0)
                ld a, (0)
                ld a, (0)
                jr $ + 2
                jr $ + 2
                nop
                endm
PAD_90          macro
                ld a, (0)
                ld a, (0)
                jr $ + 2
                jr $ + 2
                jr $ + 2
                jr $ + 2
                nop
                nop
                nop
                nop
                endm

; One block at one speed, HL = where it goes, DE = its length: the data bytes into memory,
; then the two check bytes, then the answer. Returns Z for ACK.
RECEIVE         macro first_pad, bit_pad, send_pad
                local data_byte, give_up, refused, answer, answer_byte, answer_bit
                push iy
                push de
                pop ix
                ld a, NAK
                ld (refusal), a
                ld a, (block_number)
                ld d, a
                ld c, LINE
                ld iy, first_byte_rounds * 256
                ld b, 0
                ld e, 0
                ; Last, as an adapter may start the first byte at once.
                ld a, CTS_UP
                out (0xEF), a
data_byte:
                BYTE_IN first_pad, bit_pad, give_up
                ld a, e
                cpl
                ld (hl), a
                inc hl
                add a, d
                ld d, a
                add a, iyl
                ld iyl, a
                ld iyh, 1
                ld e, 0
                dec ix
                ld a, ixh
                or ixl
                jp nz, data_byte
                ; The two check bytes. CTS falls as soon as the last one is in, before
                ; the adapter can start another byte.
                BYTE_IN first_pad, bit_pad, give_up
                ld a, e
                cpl
                add a, d
                ld d, a
                add a, iyl
                ld iyl, a
                ld iyh, 1
                ld e, 0
                BYTE_IN first_pad, bit_pad, give_up
                ld a, CTS_DOWN
                out (0xEF), a
                ld a, e
                cpl
                add a, d
                ld d, a
                add a, iyl
                ld iyl, a
                jr answer
give_up:
                ; Nothing at all in this try (HL still where the block starts, pushed before
                ; the call, under IY, the return and BC and DE): the PC sent nothing, or
                ; missed the last answer and cannot know where this end stands.
                push hl
                ld hl, 10
                add hl, sp
                ld a, (hl)
                inc hl
                ld h, (hl)
                ld l, a
                pop de
                and a
                sbc hl, de
                jr nz, refused
                ld a, TIMED_OUT
                ld (refusal), a
refused:
                ld d, 1             ; a sum that does not pass
answer:
                call end_block
                pop iy
                push af
                ; The answer, then a check byte that mixes in the block's number and the
                ; tries left, so that the PC never takes an answer meant for another try.
                ld c, a
                ld a, (block_number)
                add a, a
                add a, a
                ld b, a
                ld a, (tries_left)
                and 3
                or b
                xor c
                cpl
                ld b, a
                ld a, SENDING
                out (0xEF), a
                ld a, c
                ld e, 2
answer_byte:
                ; A start bit, eight data bits from bit 0, two stop bits, each written
                ; inverted: bit 0 of HL is the next to go.
                cpl
                scf
                rla
                ld l, a
                ld a, 0
                rla
                ld h, a
                ld d, 11
answer_bit:
                ld a, l
                and 1
                out (LINE), a
                srl h
                rr l
                send_pad
                dec d
                jr nz, answer_bit
                ld a, b
                dec e
                jr nz, answer_byte
                pop af
                cp ACK
                ret
                endm

receive_57600:
                RECEIVE PAD_45, PAD_37, PAD_7

receive_38400:
                RECEIVE PAD_90, PAD_67, PAD_37

; Lets the line fall quiet with CTS down: an adapter may send a few bytes after CTS falls,
; which must not be taken for the next block's. A block refused first takes in, with CTS up,
; whatever the PC still has of it, so that nothing stale starts the next try. Gives the
; answer in A.
end_block:
                ld a, d
                or iyl
                jr z, block_good
                ld a, CTS_UP
                out (0xEF), a
                call wait_quiet
block_good:
                ld a, CTS_DOWN
                out (0xEF), a
                call wait_quiet
                ld a, d
                or iyl
                ld a, ACK
                ret z
                ld a, (refusal)
                ret

; Returns the moment a start bit shows (S set), always the same T-states after the read that
; saw it, the polls 17 T apart but where E and IYH count the rounds; with S clear when none
; came within IYH x 256 rounds. B stays 0: it is the high byte of the port's address, and one
; from 0x40 to 0x7F would be slowed by the ULA on a 48K, as contended memory is.
wait_start:
                rept 8
                in a, (c)
                ret m
                endm
                dec e
                jp nz, wait_start
                dec iyh
                jp nz, wait_start
                xor a
                ret

wait_quiet:
                ld e, QUIET_POLLS
still_quiet:
                in a, (c)
                jp m, wait_quiet
                dec e
                jr nz, still_quiet
                ret
