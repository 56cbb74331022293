; Reads a whole microdrive cartridge, raw, sector by sector, and sends the reads to the PC.
;
; It reads through port logic of its own (the same gap, sync and byte steps as the Interface 1
; ROM), so it works on either ROM edition and never checks or changes what it reads. A batch
; of sectors is read into RAM with nothing else going on, the motor stops, the batch goes out
; through the "b" channel, and the next pass starts wherever the tape has got to. A sector
; whose header, descriptor and data hold (or whose data does not matter, being free) is
; settled and skipped from then on; the others are read again on every pass, so the PC can
; keep the best read.
;
; Run by RANDOMIZE USR start after CLEAR start-1, with the drive number poked into drive.
; Returns to BASIC when the PC has been told the end.
;
; On the line every frame is a type byte, a payload, and the 16-bit sum of type and payload,
; low byte first:
;   "S" + 543 bytes: one read of a sector, header then record, as the head gave them.
;   "P" + 4 bytes: the end of a pass: write-protected (1/0), passes so far, reads whose header
;       did not hold or whose record never came in this pass, and what happens next: 0 another pass, 1 every sector
;       on the cartridge is settled, 2 the turn limit is reached, 3 no sector came, 4 BREAK was pressed.

        ORG 25600

SECTOR_SIZE     EQU 543
RAM_END         EQU 0FF58h      ; the user-defined graphics stay
PASS_LIMIT      EQU 40          ; whatever happens, the reader ends
TURN_LIMIT      EQU 6           ; whole turns that left a sector unsettled
PORT_DATA       EQU 0E7h
PORT_CONTROL    EQU 0EFh
HOOK_SEL_DRIVE  EQU 21h
HOOK_BCHAN_OUT  EQU 1Eh

NEXT_PASS       EQU 0
ALL_SETTLED     EQU 1
TURN_LIMITED    EQU 2
NO_SECTORS      EQU 3
BROKEN          EQU 4

        PUBLIC start, drive, table, buffer, batchSize

start:
        di
        ld hl,table             ; nothing is known of any sector yet
        xor a
clear_table:
        ld (hl),a
        inc l
        jr nz,clear_table
        ld (passes),a
        ld (turns),a

pass:
        ld hl,table             ; this pass has seen no sector yet
        ld b,0
forget_seen:
        res 7,(hl)
        inc l
        djnz forget_seen
        xor a
        ld (count),a
        ld (badReads),a
        ld (ending),a
        ld hl,buffer
        ld (slot),hl
        ld a,(drive)
        rst 8
        defb HOOK_SEL_DRIVE     ; motor on, interrupts off
        in a,(PORT_CONTROL)     ; bit 0 is 0 on a write-protected cartridge
        cpl
        and 1
        ld (protected),a

next_sector:
        ld hl,(slot)
        ld de,0                 ; as long as the ROM waits for a header
        ld bc,15 * 256 + 1
        call read_block
        jr nc,read_record
        ld a,(broken)
        or a
        ld a,BROKEN
        jp nz,end_pass
; No readable sector for a long while: a blank or broken tape, or a drive with no cartridge.
tape_silent:
        ld a,(count)
        or a
        ld a,NO_SECTORS
        jp z,end_pass
        ld a,NEXT_PASS
        jp end_pass
read_record:
        ld de,15
        add hl,de
        ld de,1F4h              ; the record follows its header at once
        ld bc,16 * 256 + 3      ; 16 + 256 + 256 bytes
        call read_block
        jr c,bad_read           ; the slot's record would be an older one's
        ld ix,(slot)
        push ix
        pop hl
        ld bc,14
        call checksum
        cp (hl)
        jr nz,bad_read
        ld a,(ix+1)             ; sector numbers run from 1 to 254
        or a
        jr z,bad_read
        cp 255
        jr z,bad_read
        ld l,a
        ld h,table / 256
        bit 7,(hl)
        jr nz,turn_complete     ; seen before in this pass: the loop has gone round
        set 7,(hl)
        ld a,(hl)
        and 3
        cp 2
        jr z,next_sector        ; settled already: the slot is used again
        push hl
        call settledness
        pop hl
        or 80h
        ld (hl),a
        ld hl,(slot)
        ld de,SECTOR_SIZE
        add hl,de
        ld (slot),hl
        ld hl,count
        inc (hl)
        ld a,(hl)
        cp BATCH_SIZE
        jr nz,next_sector
        ld a,NEXT_PASS          ; RAM is full
        jr end_pass
bad_read:
        ld hl,badReads          ; more bad reads than a turn has sectors: nothing reads
        inc (hl)
        ld a,(hl)
        cp 255
        jp nz,next_sector
        jr tape_silent

; The loop has gone round in this pass, so every sector that can be read has been seen.
turn_complete:
        ld hl,table
find_unsettled:
        ld a,(hl)
        and 3
        cp 1
        jr z,unsettled_left
        inc l
        jr nz,find_unsettled
        ld a,ALL_SETTLED
        jr end_pass
unsettled_left:
        ld hl,turns
        inc (hl)
        ld a,(hl)
        cp TURN_LIMIT
        ld a,TURN_LIMITED
        jr nc,end_pass
        ld a,NEXT_PASS

; A = what happens next. Stops the motor, sends the batch and the pass's end.
end_pass:
        ld (ending),a
        ld hl,passes
        inc (hl)
        ld a,(hl)
        cp PASS_LIMIT
        jr c,stop_motor
        ld a,(ending)
        or a
        jr nz,stop_motor
        ld a,TURN_LIMITED
        ld (ending),a
stop_motor:
        xor a
        rst 8
        defb HOOK_SEL_DRIVE     ; every motor off, interrupts on
        ld hl,buffer
        ld a,(count)
        or a
        jr z,send_end
send_sectors:
        push af
        ld a,"S"
        ld bc,SECTOR_SIZE
        call send_frame
        pop af
        dec a
        jr nz,send_sectors
send_end:
        ld hl,protected
        ld a,"P"
        ld bc,4
        call send_frame
        ld a,(ending)
        or a
        jp z,pass
        ld bc,0
        ret

; Reads one block as the Interface 1 ROM does: 8 reads outside a gap, 6 in it, then the sync
; within 60 reads, then the bytes from the data port (the Interface 1 holds the Z80 until
; each byte passes the head). HL = where the bytes go, B = bytes of the first run (0 = 256),
; C = runs, DE = reads to try before giving up. Carry set: no block came, or BREAK (broken
; set). HL is kept.
read_block:
        push hl
        push bc
find_gap:
        ld b,8
wait_gap:
        call give_up
        jr c,block_missing
        in a,(PORT_CONTROL)
        and 4
        jr z,find_gap
        djnz wait_gap
find_preamble:
        ld b,6
wait_preamble:
        call give_up
        jr c,block_missing
        in a,(PORT_CONTROL)
        and 4
        jr nz,find_preamble
        djnz wait_preamble
        ld a,0EEh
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
        ld a,0EEh
        out (PORT_CONTROL),a
        pop hl
        or a
        ret
block_missing:
        pop bc
        pop hl
        scf
        ret

; Counts one try off DE and looks at the BREAK keys. Carry set: out of tries, or BREAK.
give_up:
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
        ret nc
        ld a,1
        ld (broken),a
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

; A = 2 when the read at IX is settled, else 1: its descriptor holds, and its data holds or
; the sector holds no file (neither a file's last record nor a full one, or a last record
; whose name starts with a zero byte, which the ROM passes over too).
settledness:
        push ix
        pop hl
        ld de,15
        add hl,de
        ld bc,14
        call checksum
        cp (hl)
        jr nz,unsettled
        ld a,(ix+15)
        or (ix+18)
        and 2
        jr z,settled
        bit 1,(ix+15)
        jr z,check_data
        ld a,(ix+19)
        or a
        jr z,settled
check_data:
        inc hl
        ld bc,512
        call checksum
        cp (hl)
        jr nz,unsettled
settled:
        ld a,2
        ret
unsettled:
        ld a,1
        ret

; Sends the frame of type A and the BC bytes from HL; HL moves past them.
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
turns:          defb 0
count:          defb 0
broken:         defb 0
slot:           defw 0
frameSum:       defw 0
; The end of a pass as it is sent: these four bytes in this order.
protected:      defb 0
passes:         defb 0
badReads:       defb 0
ending:         defb 0

        ORG ($ + 255) / 256 * 256
; One byte a sector number: bits 0-1 are 0 unknown, 1 read but unsettled, 2 settled; bit 7
; is set once the sector has been seen in this pass.
table:          defs 256
buffer:
BATCH_SIZE      EQU (RAM_END - buffer) / SECTOR_SIZE
batchSize       EQU BATCH_SIZE
