// TPC.COM: the compiler of the DOSBox suite. It keeps its command tail in
// E:\ARGS.TXT and writes what E:\OUTPUT.TXT holds to standard output, which
// the command line redirects into the error file. Built as ERRFILE.COM
// (ERROR_FILE), it writes that text into E:\ERRORS.LST itself, as a compiler
// does that is given the name of its error file.
    .code16
    .text
    .globl _start
_start:
    movb $0x3C, %ah             // create E:\ARGS.TXT
    xorw %cx, %cx
    movw $args_name, %dx
    int $0x21
    jc .Lcopy
    movw %ax, %bx
    movb 0x80, %cl              // the tail's length, then its bytes
    xorb %ch, %ch
    movw $0x81, %dx
    movb $0x40, %ah
    int $0x21
    movw $2, %cx
    movw $line_end, %dx
    movb $0x40, %ah
    int $0x21
    movb $0x3E, %ah
    int $0x21
.Lcopy:
#ifdef ERROR_FILE
    movb $0x3C, %ah             // create E:\ERRORS.LST, the handle in DI
    xorw %cx, %cx
    movw $error_name, %dx
    int $0x21
    jc .Lend
    movw %ax, %di
#else
    movw $1, %di                // standard output
#endif
    movw $0x3D00, %ax           // open E:\OUTPUT.TXT
    movw $output_name, %dx
    int $0x21
    jc .Lend
    movw %ax, %si
.Lblock:
    movw %si, %bx
    movw $512, %cx
    movw $buffer, %dx
    movb $0x3F, %ah
    int $0x21
    jc .Lend
    orw %ax, %ax
    jz .Lend
    movw %ax, %cx
    movw %di, %bx
    movw $buffer, %dx
    movb $0x40, %ah
    int $0x21
    jmp .Lblock
.Lend:
    movw $0x4C00, %ax
    int $0x21

args_name:
    .asciz "E:\\ARGS.TXT"
output_name:
    .asciz "E:\\OUTPUT.TXT"
error_name:
    .asciz "E:\\ERRORS.LST"
line_end:
    .ascii "\r\n"
buffer:
