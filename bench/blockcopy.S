// BLKCOPY.COM [SIZE], for bench/dosbox.sh: copies C:\IN.LST to C:\OUT.LST
// through DOS reads and writes of SIZE bytes (decimal, default 32768, at most
// 61440): a copy made by a DOS program, which DOSBox emulates as it emulates
// ZAV.
    .code16
    .text
    .globl _start
_start:
    movw $0x81, %si             // the size, from the command tail
    xorw %bx, %bx
.Lblank:
    lodsb
    cmpb $' ', %al
    je .Lblank
.Ldigit:
    subb $'0', %al
    cmpb $9, %al
    ja .Lsized
    movzbw %al, %ax
    imulw $10, %bx, %bx
    addw %ax, %bx
    lodsb
    jmp .Ldigit
.Lsized:
    orw %bx, %bx
    jnz .Lkeep
    movw $32768, %bx
.Lkeep:
    cmpw $61440, %bx
    jbe .Lopen
    movw $61440, %bx
.Lopen:
    movw %bx, size
    movw $0x3D00, %ax
    movw $source, %dx
    int $0x21
    jc .Lend
    movw %ax, %si
    movb $0x3C, %ah
    xorw %cx, %cx
    movw $target, %dx
    int $0x21
    jc .Lend
    movw %ax, %di
.Lblock:
    movw %si, %bx
    movw size, %cx
    movw $buffer, %dx
    movb $0x3F, %ah
    int $0x21
    jc .Lclose
    orw %ax, %ax
    jz .Lclose
    movw %ax, %cx
    movw %di, %bx
    movb $0x40, %ah
    int $0x21
    jmp .Lblock
.Lclose:
    movw %di, %bx
    movb $0x3E, %ah
    int $0x21
.Lend:
    movw $0x4C00, %ax
    int $0x21
size:
    .word 0
source:
    .asciz "C:\\IN.LST"
target:
    .asciz "C:\\OUT.LST"
buffer:
