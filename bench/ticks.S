// TICKS.COM, for bench/dosbox.sh: writes the BIOS clock's tick count (int 1Ah,
// 18.2 ticks a second) to standard output as four bytes, low word first.
    .code16
    .text
    .globl _start
_start:
    xorb %ah, %ah
    int $0x1A
    movw %dx, ticks
    movw %cx, ticks + 2
    movw $0x4000, %ax
    movw $1, %bx
    movw $4, %cx
    movw $ticks, %dx
    int $0x21
    movw $0x4C00, %ax
    int $0x21
ticks:
    .long 0
