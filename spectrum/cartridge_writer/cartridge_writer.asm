; Writes a cartridge image onto the cartridge in a microdrive, as the PC hands it over.
;
; It drives the microdrive's ports itself (the same gap, preamble and byte steps as the
; Interface 1 ROM), so it works on either ROM edition. First it looks at the write-protect
; tab and refuses a protected cartridge. Then it formats: the erase head runs while sectors
; 254 down to 1 are written, each a header block (the image's cartridge name) and a free
; record block, with the gaps FORMAT leaves; the tape is shorter than 254 sectors, so the
; last turn's sectors stay. A read of one whole turn then tells the PC which sectors hold.
; The PC sends the used sectors' records in batches; each is written behind its sector's
; header as that header passes, read back on the next turn and compared, and written
; again when it differs, at most three times more.
;
; Run by RANDOMIZE USR start after CLEAR start-1, with the drive number poked into drive.
; Returns to BASIC once the PC sends a batch of no sectors.
;
; From the PC, through the "b" channel: the 10-byte cartridge name; then batches: a count
; (0 ends), then for each sector its number and its 528 record bytes.
; To the PC, frames as the cartridge reader sends them (a type byte, a payload, the 16-bit
; sum of both, low byte first):
;   "W" + 1 byte (0): the cartridge is write-protected; nothing was written.
;   "F" + count + count numbers: the sectors whose header and record read back after the
;       format, in the order they were found (count 0: no sector came back).
;   "B" + count + count pairs (number, 0 written and read back the same / 1 not).

        ORG 25600

RECORD_SIZE     EQU 528
ENTRY_SIZE      EQU 1 + RECORD_SIZE
RAM_END         EQU 0FF58h      ; the user-defined graphics stay
PORT_DATA       EQU 0E7h
PORT_CONTROL    EQU 0EFh
CONTROL_READ    EQU 0EEh        ; erase and write off
CONTROL_ERASE   EQU 0E6h        ; erase on
CONTROL_WRITE   EQU 0E2h        ; erase and write on
HOOK_BCHAN_IN   EQU 1Dh
HOOK_BCHAN_OUT  EQU 1Eh
HOOK_SEL_DRIVE  EQU 21h
; Gaps, in rounds of delay (26 T-states each at 3.5 MHz): 1 ms between a header and its
; record, 5.7 ms between sectors, so that a turn of 8 s holds about 180 sectors.
GAP_RECORD      EQU 135
GAP_SECTOR      EQU 767
GAP_LEAD        EQU 2000
TRIES           EQU 4           ; a record is written at most this often
TURN_LIMIT      EQU 12          ; turns one batch may take
SURVEY_TURNS    EQU 4           ; turns the read after the format may take

; A batch entry's state, in states (one byte a slot)
TO_WRITE        EQU 0
WRITTEN         EQU 1
VERIFIED        EQU 2
FAILED          EQU 3

        PUBLIC start, drive, batchSize

start:
        di
        ld hl,header + 4        ; the cartridge's name
        ld b,10
take_name:
        call receive_byte
        ld (hl),a
        inc hl
        djnz take_name
        ld a,(drive)
        rst 8
        defb HOOK_SEL_DRIVE     ; motor on, interrupts off
        in a,(PORT_CONTROL)     ; bit 0 is 0 on a write-protected cartridge
        and 1
        jr nz,format
        call motor_off
        ld hl,zero
        ld a,"W"
        ld bc,1
        call send_frame
        ld bc,0
        ret

format:
        ld hl,record            ; a free record: every byte 0, so its checksums hold
        ld bc,RECORD_SIZE
clear_record:
        ld (hl),0
        inc hl
        dec bc
        ld a,b
        or c
        jr nz,clear_record
        ld a,CONTROL_ERASE
        out (PORT_CONTROL),a
        ld bc,GAP_LEAD
        call delay
        ld a,254
format_sector:
        ld (header + 1),a
        ld hl,header
        ld bc,14
        call checksum
        ld (hl),a
        ld hl,header
        ld bc,15 * 256 + 1
        call write_block
        ld bc,GAP_RECORD
        call delay
        ld hl,record
        ld bc,16 * 256 + 3
        call write_block
        ld bc,GAP_SECTOR
        call delay
        ld a,(header + 1)
        dec a
        jr nz,format_sector
        ld a,CONTROL_READ
        out (PORT_CONTROL),a

; The sectors whose header and record read back. Checking a record takes longer than the gap
; to the next sector, so a turn reads every other one; those known are passed over on the
; next turn, until a turn brings nothing new.
        xor a
        call clear_index        ; 0 not known yet, 1 reads back
        ld (found),a
        ld (turns),a
        ld (news),a
        dec a
        ld (first),a
survey:
        call read_header
        jr c,survey_done        ; nothing more comes
        jr nz,survey
        ld a,(header + 1)
        ld hl,first
        cp (hl)
        jr nz,survey_same_turn
        ld hl,news              ; round again: was anything new found?
        ld a,(hl)
        ld (hl),0
        or a
        jr z,survey_done
        ld hl,turns
        inc (hl)
        ld a,(hl)
        cp SURVEY_TURNS
        jr nc,survey_done
        jr survey_sector
survey_same_turn:
        ld a,(hl)
        inc a
        jr nz,survey_sector
        ld a,(header + 1)
        ld (hl),a
survey_sector:
        ld a,(header + 1)
        ld l,a
        ld h,index / 256
        ld a,(hl)
        or a
        jr nz,survey            ; known already
        push hl
        ld hl,record
        ld de,1F4h
        ld bc,16 * 256 + 3
        call read_block
        jr c,survey_failed
        ld bc,14
        call checksum
        cp (hl)
        jr nz,survey_failed
        inc hl
        ld bc,512
        call checksum
        cp (hl)
        jr nz,survey_failed
        pop hl
        ld (hl),1
        ld a,1
        ld (news),a
        ld hl,found
        inc (hl)
        ld e,(hl)
        ld d,0
        add hl,de
        ld a,(header + 1)
        ld (hl),a
        jr survey
survey_failed:
        pop hl
        jr survey
survey_done:
        call motor_off
        ld hl,found
        ld a,(hl)
        ld c,a
        ld b,0
        inc bc
        ld a,"F"
        call send_frame

batch:
        call receive_byte
        ld (count),a
        or a
        jr nz,take_batch
        ld bc,0                 ; the PC has sent everything
        ret
take_batch:
        ld b,a
        ld a,0FFh
        call clear_index
        ld c,0                  ; slot
        ld hl,buffer
take_entry:
        push bc
        call receive_byte       ; the sector's number
        ld (hl),a
        push hl
        ld l,a
        ld h,index / 256
        ld (hl),c               ; the slot of that number, bit 7 clear
        ld h,states / 256
        ld l,c
        ld (hl),TO_WRITE
        ld h,tries / 256
        ld (hl),0
        pop de
        inc de                  ; the record's bytes follow the number
        ld h,entryLow / 256
        ld (hl),e
        ld h,entryHigh / 256
        ld (hl),d
        ex de,hl
        ld bc,RECORD_SIZE
take_record:
        call receive_byte
        ld (hl),a
        inc hl
        dec bc
        ld a,b
        or c
        jr nz,take_record
        pop bc
        inc c
        djnz take_entry

        ld a,(drive)
        rst 8
        defb HOOK_SEL_DRIVE
        xor a
        ld (turns),a
        ld a,(count)
        ld (open),a
        ld a,0FFh
        ld (first),a
next_header:
        call read_header
        jp c,give_up_batch
        jr nz,next_header
        ld a,(header + 1)
        ld hl,first             ; the first number seen marks each turn
        cp (hl)
        jr nz,same_turn
        ld hl,turns
        inc (hl)
        ld a,(hl)
        cp TURN_LIMIT
        jp nc,give_up_batch
        jr slot_of
same_turn:
        ld a,(hl)
        inc a
        jr nz,slot_of
        ld a,(header + 1)
        ld (hl),a
slot_of:
        ld a,(header + 1)
        ld l,a
        ld h,index / 256
        ld a,(hl)
        bit 7,a
        jr nz,next_header       ; not a sector of this batch
        ld l,a
        ld h,states / 256
        ld a,(hl)
        cp TO_WRITE
        jr z,write_entry
        cp WRITTEN
        jr nz,next_header
; Read back what was written on the last turn and compare.
        push hl
        ld hl,record
        ld de,1F4h
        ld bc,16 * 256 + 3
        call read_block
        pop hl
        jr c,rewrite
        push hl
        call entry_record       ; DE = the entry's record
        ld hl,record
        ld bc,RECORD_SIZE
compare:
        ld a,(de)
        cp (hl)
        jr nz,differs
        inc de
        inc hl
        dec bc
        ld a,b
        or c
        jr nz,compare
        pop hl
        ld (hl),VERIFIED
        jr settled
differs:
        pop hl
rewrite:
        ld h,tries / 256
        ld a,(hl)
        ld h,states / 256
        cp TRIES
        ld (hl),TO_WRITE
        jr c,next_header
        ld (hl),FAILED
settled:
        ld hl,open
        dec (hl)
        jr nz,next_header
        jr batch_done

write_entry:
        ld (hl),WRITTEN
        ld h,tries / 256
        inc (hl)
        call entry_record
        ex de,hl
        ld a,CONTROL_ERASE
        out (PORT_CONTROL),a
        ld bc,GAP_RECORD - 41   ; the header's checks took about 1100 T-states of the gap
        call delay
        ld bc,16 * 256 + 3
        call write_block
        ld a,CONTROL_READ
        out (PORT_CONTROL),a
        jp next_header

give_up_batch:
        ld hl,states            ; what is not verified by now has failed
        ld a,(count)
        ld b,a
fail_open:
        ld a,(hl)
        cp VERIFIED
        jr z,failed_marked
        ld (hl),FAILED
failed_marked:
        inc l
        djnz fail_open
batch_done:
        call motor_off
        ld hl,report            ; the report: count, then number and verdict of each
        ld a,(count)
        ld (hl),a
        inc hl
        ld b,a
        ld de,buffer
        ld c,0
report_entry:
        ld a,(de)
        ld (hl),a
        inc hl
        push hl
        ld h,states / 256
        ld l,c
        ld a,(hl)
        pop hl
        sub VERIFIED
        jr z,verdict
        ld a,1
verdict:
        ld (hl),a
        inc hl
        push hl
        ld hl,ENTRY_SIZE
        add hl,de
        ex de,hl
        pop hl
        inc c
        djnz report_entry
        ld a,(count)
        ld l,a
        ld h,0
        add hl,hl
        inc hl
        ld b,h
        ld c,l
        ld hl,report
        ld a,"B"
        call send_frame
        jp batch

; DE = the record of the batch entry in slot L, in the same time whatever the slot.
entry_record:
        ld h,entryLow / 256
        ld e,(hl)
        ld h,entryHigh / 256
        ld d,(hl)
        ret

; Fills index with A: 0 for the survey (none seen yet), 0FFh for a batch (no slot).
clear_index:
        ld hl,index
clear_slot:
        ld (hl),a
        inc l
        jr nz,clear_slot
        ret

; Reads the next header into header. Carry set: none came. Otherwise zero set when its
; checksum holds, its flag says header (bit 0 set: a record's first 15 bytes, met when a
; header was missed, hold a checksum too) and its number is one a sector may have (1 to 254).
read_header:
        ld hl,header
        ld de,0
        ld bc,15 * 256 + 1
        call read_block
        ret c
        ld bc,14
        call checksum
        cp (hl)
        jr nz,not_a_header
        ld a,(header)
        rra
        jr nc,not_a_header
        ld a,(header + 1)
        or a
        jr z,not_a_header
        inc a
        jr z,not_a_header
        xor a
        ret
not_a_header:
        or 1                    ; zero and carry clear
        ret

motor_off:
        xor a
        rst 8
        defb HOOK_SEL_DRIVE     ; every motor off, interrupts on
        ret

; BC rounds of 26 T-states.
delay:
        dec bc
        ld a,b
        or c
        jr nz,delay
        ret

; Writes a block behind the gap the caller has erased: the preamble (ten 0, two FF), then the
; bytes; the Interface 1 holds the Z80 until each byte is on the tape. HL = the bytes, B =
; bytes of the first run (0 = 256), C = runs. Leaves the erase head on.
write_block:
        ld a,CONTROL_WRITE
        out (PORT_CONTROL),a
        ld a,c
        ld e,b
        ld b,10
        ld c,PORT_DATA
        ld d,0
preamble_zero:
        out (c),d
        djnz preamble_zero
        ld d,0FFh
        out (c),d
        out (c),d
        ld b,e
write_run:
        otir
        dec a
        jr nz,write_run
        ld a,CONTROL_ERASE
        out (PORT_CONTROL),a
        ret

; Reads one block as the Interface 1 ROM does: 8 reads outside a gap, 6 in it, then the sync
; within 60 reads, then the bytes from the data port. HL = where the bytes go, B = bytes of
; the first run (0 = 256), C = runs, DE = reads to try before giving up (0 = 65536). Carry
; set: no block came. HL is kept.
read_block:
        push hl
        push bc
find_gap:
        ld b,8
wait_gap:
        call count_try
        jr c,block_missing
        in a,(PORT_CONTROL)
        and 4
        jr z,find_gap
        djnz wait_gap
find_preamble:
        ld b,6
wait_preamble:
        call count_try
        jr c,block_missing
        in a,(PORT_CONTROL)
        and 4
        jr nz,find_preamble
        djnz wait_preamble
        ld a,CONTROL_READ
        out (PORT_CONTROL),a
        ld b,60
wait_sync:
        in a,(PORT_CONTROL)
        and 2
        jr z,sync_found
        djnz wait_sync
        jr find_gap
sync_found:
        pop bc
        pop hl
        push hl
        ld a,c
        ld c,PORT_DATA
read_run:
        inir
        dec a
        jr nz,read_run
        pop hl
        or a
        ret
block_missing:
        pop bc
        pop hl
        scf
        ret

; Counts one try off DE and looks at the BREAK keys, in the time the cartridge reader takes
; (the sync wait in read_block counts on it). Carry set: out of tries, or BREAK.
count_try:
        dec de
        ld a,d
        or e
        scf
        ret z
        ld a,7Fh
        in a,(0FEh)
        rra
        ccf
        ret nc
        ld a,0FEh
        in a,(0FEh)
        rra
        ccf
        ret

; A = the sum modulo 255 of the BC bytes from HL; HL moves past them.
checksum:
        ld d,0
checksum_byte:
        ld a,d
        add a,(hl)
        adc a,0
        ld d,a
        inc hl
        dec bc
        ld a,b
        or c
        jr nz,checksum_byte
        ld a,d
        cp 255
        ret nz
        xor a
        ret

; The next byte from the "b" channel, in A.
receive_byte:
        push bc
        push de
        push hl
wait_byte:
        rst 8
        defb HOOK_BCHAN_IN
        jr nc,wait_byte
        pop hl
        pop de
        pop bc
        ret

; Sends the frame of type A and the BC bytes from HL.
send_frame:
        ld de,0
        ld (frameSum),de
        call send_summed
send_payload:
        ld a,(hl)
        call send_summed
        inc hl
        dec bc
        ld a,b
        or c
        jr nz,send_payload
        ld a,(frameSum)
        call send_byte
        ld a,(frameSum + 1)
        jr send_byte

send_summed:
        push af
        push hl
        ld hl,(frameSum)
        add a,l
        ld l,a
        jr nc,summed
        inc h
summed:
        ld (frameSum),hl
        pop hl
        pop af
send_byte:
        push bc
        push hl
        rst 8
        defb HOOK_BCHAN_OUT
        pop hl
        pop bc
        ret

drive:          defb 1
zero:           defb 0
count:          defb 0
open:           defb 0
turns:          defb 0
first:          defb 0
news:           defb 0
frameSum:       defw 0
; A header as FORMAT writes it: flag 1, number, two unused bytes, name, checksum.
header:         defb 1, 0, 0, 0, "          ", 0
record:         defs RECORD_SIZE
; The survey's count, then the numbers found; later a batch's report.
found:
report:         defs 256 * 2 + 1

        ORG ($ + 255) / 256 * 256
; By sector number: the batch slot that holds it (bit 7 set: none, or seen in the survey).
index:          defs 256
; By batch slot: its state, and how often it has been written.
states:         defs 256
tries:          defs 256
; By batch slot: where its record lies.
entryLow:       defs 256
entryHigh:      defs 256
buffer:
BATCH_SIZE      EQU (RAM_END - buffer) / ENTRY_SIZE
batchSize       EQU BATCH_SIZE
