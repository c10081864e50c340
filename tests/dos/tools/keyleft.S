// KEYLEFT.COM: exit code 1 when a key waited in the type-ahead buffer (int 16h,
// AH = 01h), else 0, so that a batch file can tell whether a program left one.
// It takes the keys it finds (AH = 00h), so that the next program finds none.
    .code16
    .text
    .globl _start
_start:
    xorb %bl, %bl
.Lnext:
    movb $0x01, %ah
    int $0x16
    jz .Lend
    movb $1, %bl
    xorb %ah, %ah
    int $0x16
    jmp .Lnext
.Lend:
    movb $0x4C, %ah
    movb %bl, %al
    int $0x21
