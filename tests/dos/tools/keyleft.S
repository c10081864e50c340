// KEYLEFT.COM: exit code 1 when a key waits in the type-ahead buffer (int 16h,
// AH = 01h), else 0, so that a batch file can tell whether a program left one.
    .code16
    .text
    .globl _start
_start:
    movb $0x01, %ah
    int $0x16
    movw $0x4C00, %ax
    jz .Lend
    movb $1, %al
.Lend:
    int $0x21
