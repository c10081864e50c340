// STUFF.COM: puts keys into the keyboard's type-ahead buffer (int 16h,
// AH = 05h), one for each character of its command tail after the blank
// that follows the program's name: "^X" is Ctrl-X, "~" the left cursor key
// (a key of two codes). The program run next finds them waiting.
    .code16
    .text
    .globl _start
_start:
    movw $0x81, %si
    movb 0x80, %cl
    xorb %ch, %ch
    jcxz .Ldone
    incw %si                    // the blank after the name
    decw %cx
.Lnext:
    jcxz .Ldone
    lodsb
    decw %cx
    cmpb $'\r', %al
    je .Ldone
    cmpb $'~', %al
    jne .Lcontrol
    movw $0x4B00, %dx           // left: scan code 4Bh, no character
    jmp .Lput
.Lcontrol:
    movb %al, %dl
    xorb %dh, %dh
    cmpb $'^', %al
    jne .Lput
    jcxz .Ldone
    lodsb
    decw %cx
    andb $0x1F, %al
    movb %al, %dl
.Lput:
    pushw %cx
    movw %dx, %cx
    movb $0x05, %ah
    int $0x16
    popw %cx
    jmp .Lnext
.Ldone:
    movw $0x4C00, %ax
    int $0x21
