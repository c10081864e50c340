// TSR.COM: a compiler that stays in memory, as a resident program that a
// command loads does: it ends with function 31h, keeping 1 KB.
    .code16
    .text
    .globl _start
_start:
    movw $0x3100, %ax
    movw $64, %dx
    int $0x21
