; The board's monitor: the first page of the ROM (0x0000-0x00FF). The ROM's Forth
; starts right after it, at 0x0100.
;
; It obeys one-byte commands on the serial line (9600 8N1, polled, interrupts off).
; Numbers are 16 bits, high byte first; a sum S is the 8-bit sum of every byte after
; the command byte.
;
;   FF                     -> FF                  attention
;   87                     -> 87                  warm start
;   83 AH AL LH LL data S  -> 83, or 00 (wrong S) stores the data at A as it comes
;   86 AH AL S             -> 86, then jumps to A; or 00 (wrong S)
;   82 AH AL LH LL S       -> 82 data sum, or 00 (wrong S)
;
; Any other command byte is ignored. A command whose next byte takes longer than about
; two seconds is dropped, and the monitor waits for a command byte again. Reads go
; through the code space, writes to the external RAM: below 0x8000 a read gives the ROM
; and a write reaches nothing that a read sees; from 0x8000 on both are the RAM.
;
; Places other programs rely on:
;   0x0000  reset
;   0x0023  the serial interrupt jumps to the address held in internal RAM 0x08 (low
;           byte) and 0x09 (high byte); whoever enables it sets those first
;   0x0033  warm start: enter with interrupts off; answers 87 and waits for commands
; The line is set up only when timer 1 is not running yet: a program that set it up
; keeps it as it is (setting up the UART again loses what it holds).

VECTOR_LOW  = 0x08
VECTOR_HIGH = 0x09
STACK       = 0x5F      ; the monitor's stack grows from 0x60

        .area   MONITOR (ABS,CODE)

        .org    0x0000
        ljmp    reset

        .org    0x0023
        push    VECTOR_LOW
        push    VECTOR_HIGH
        ret

        .org    0x0033
warm:   mov     a,#0x87
        sjmp    start

reset:  clr     a               ; nothing to answer
start:  mov     ie,#0
        mov     psw,#0
        mov     sp,#STACK
        jb      tr1,1$
        mov     tmod,#0x20      ; timer 1 mode 2 reloads TH1: 9600 baud at 11.0592 MHz
        mov     th1,#0xFD
        mov     tl1,#0xFD
        mov     scon,#0x50      ; 8-bit UART, receiver on
        setb    tr1
1$:     jz      loop

answer: acall   putc
loop:   mov     sp,#STACK
        jnb     ri,loop         ; a command byte: no time limit
        acall   getc
        cjne    a,#0xFF,2$
        sjmp    answer
2$:     cjne    a,#0x87,3$
        sjmp    answer
3$:     cjne    a,#0x83,4$
        sjmp    write
4$:     cjne    a,#0x86,5$
        sjmp    execute
5$:     cjne    a,#0x82,loop

; 82 AH AL LH LL S: the data from the code space, then their sum.
        acall   header4
        acall   getc_t
        xrl     a,r5
        jnz     wrong
        mov     a,#0x82
        acall   putc
        mov     r5,#0
6$:     acall   more
        jnc     7$
        clr     a
        movc    a,@a+dptr
        inc     dptr
        acall   putc
        acall   add_sum
        sjmp    6$
7$:     mov     a,r5
        sjmp    answer

wrong:  clr     a
        sjmp    answer

; 83 AH AL LH LL data S: each byte is stored as it comes, so a wrong sum leaves the
; data stored all the same.
write:  acall   header4
1$:     acall   more
        jnc     2$
        acall   getc_t
        movx    @dptr,a
        inc     dptr
        acall   add_sum
        sjmp    1$
2$:     acall   getc_t
        xrl     a,r5
        jnz     wrong
        mov     a,#0x83
        sjmp    answer

; 86 AH AL S: answers, then the program at A runs with the line as it is.
execute:
        acall   header2
        acall   getc_t
        xrl     a,r5
        jnz     wrong
        mov     a,#0x86
        acall   putc
        clr     a
        jmp     @a+dptr

; A in DPH, DPL; for header4 also n in R7, R6. R5 is the sum of those bytes.
header4:
        acall   header2
        acall   getc_t
        mov     r7,a
        acall   add_sum
        acall   getc_t
        mov     r6,a
        sjmp    add_sum
header2:
        mov     r5,#0
        acall   getc_t
        mov     dph,a
        acall   add_sum
        acall   getc_t
        mov     dpl,a
add_sum:                        ; R5 += A; A kept
        xch     a,r5
        add     a,r5
        xch     a,r5
        ret

; C = 0 when the count R7:R6 is zero; else C = 1 and the count is one less.
more:   mov     a,r6
        orl     a,r7
        clr     c
        jz      1$
        mov     a,r6
        jnz     2$
        dec     r7
2$:     dec     r6
        setb    c
1$:     ret

; A byte within a command: 8 x 65536 turns of 4 cycles, about 2.3 s at 11.0592 MHz.
; None by then: the command is dropped (loop takes the stack back).
getc_t: mov     r1,#8
        mov     r2,#0
        mov     r3,#0
1$:     jb      ri,getc
        djnz    r2,1$
        djnz    r3,1$
        djnz    r1,1$
        ajmp    loop
getc:   mov     a,sbuf          ; read before RI is cleared: the UART then takes the next
        clr     ri
        ret

putc:   mov     sbuf,a
1$:     jnb     ti,1$
        clr     ti
        ret
