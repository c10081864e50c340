// MS-DOS build only: the start-up routine, the interrupt handlers and the
// call of load and execute, in 16-bit code. DOS loads the image as a COM
// program: at offset 100h of one segment that holds the PSP, code, data and
// stack (CS = DS = ES = SS), and the program's C++ code, compiled with -m16,
// keeps it so. Calls to and from that code are 32-bit (calll/retl), as -m16
// makes them. The symbols come from the linker script, zav.ld.

    .code16

    .section .text.start, "ax"
    .globl _start
_start:
    // 8086 code up to the processor check: the rest needs a 386. Bits 12 to
    // 15 of FLAGS stay set on an 8086 and clear on a 286 in real mode; a 386
    // lets them change.
    cld
    pushf
    popw %cx                    // the flags as they were
    movw %cx, %ax
    andw $0x0FFF, %ax
    pushw %ax
    popf
    pushf
    popw %ax
    andw $0xF000, %ax
    cmpw $0xF000, %ax
    je .Lno386                  // an 8086 or 186
    movw %cx, %ax
    orw $0x7000, %ax
    pushw %ax
    popf
    pushf
    popw %ax
    testw $0x7000, %ax
    jz .Lno386                  // a 286
    pushw %cx
    popf

    // The block DOS gave the program must hold the whole segment the program
    // uses; the word at PSP:2 is the first segment beyond the block.
    movw %cs, %ax
    addw $__paragraphs, %ax
    jc .Lno_memory
    cmpw %ax, 2
    jb .Lno_memory

    // The stack: 4096 bytes after the data, ESP's high half cleared for the
    // 32-bit addressing of the compiled code.
    movl $__stack_top, %esp

    // Only the program's own memory stays allocated (function 4Ah, ES the
    // PSP): the rest is for the children.
    movw $__paragraphs, %bx
    movb $0x4A, %ah
    int $0x21
    jc .Lno_memory

    // The uninitialised data starts as zeros, and so do the text files. The
    // configuration block before them is left as DOS loaded it from the file.
    movw $__bss_start, %di
    movw $__bss_end, %cx
    subw %di, %cx
    xorb %al, %al
    rep stosb
    calll zeroFreedStatics

    // The static constructors, in order.
    movl $__init_array_start, %esi
.Lnext_constructor:
    cmpl $__init_array_end, %esi
    jae .Lconstructed
    calll *(%esi)
    addl $4, %esi
    jmp .Lnext_constructor
.Lconstructed:
    calll zavStart              // never returns: the program ends with 4Ch

.Lno386:
    movw $.Lno386_text, %dx
    jmp .Lrefuse
.Lno_memory:
    movw $.Lno_memory_text, %dx
    jmp .Lrefuse
.Lmemory_kept:
    movw $.Lmemory_kept_text, %dx
.Lrefuse:
    movb $0x09, %ah
    int $0x21
    movw $0x4C81, %ax           // exit code 129, as for an Error
    int $0x21

.Lno386_text:
    .ascii "ZAV Error:  ZAV needs a 386 or later\r\n\007$"
.Lno_memory_text:
    .ascii "ZAV Error:  Not enough memory to run ZAV\r\n\007$"
.Lmemory_kept_text:
    .ascii "ZAV Error:  The command left a program in memory; too little is left for ZAV to go on\r\n\007$"

// int 24h, a critical error (a drive not ready, a write-protected disk): the
// call that met it fails, and the program sees a failed file operation
// instead of DOS asking "Abort, Retry, Fail?" in the middle of a run. What
// went wrong, the low byte of DI, is noted in zavCriticalError.
    .text
    .globl zavCriticalErrorHandler
zavCriticalErrorHandler:
    movw %di, %cs:zavCriticalError
    movb $1, %cs:zavCriticalError+1
    movb $3, %al
    iret

// int 23h, Ctrl-C or Ctrl-Break. Until the program catches interrupts the run
// ends at once, with the exit code a shell gives a program ended by SIGINT
// (128 + 2); after, the interrupt is noted as SIGINT, 2, and DOS goes on
// with the call that met it.
    .globl zavBreakHandler
zavBreakHandler:
    cmpb $0, %cs:zavInterruptsCaught
    je .Lend_at_once
    movb $2, %cs:zavInterruption
    iret
.Lend_at_once:
    movw $0x4C82, %ax
    int $0x21

// The text files (zav.ld) as they are at start-up: zeros.
zeroFreedStatics:
    movw $__freed_start, %di
    movw $__freed_end, %cx
    subw %di, %cx
    xorb %al, %al
    rep stosb
    retl

// uint16_t zavExecute(const char* program, const void* parameterBlock):
// load and execute (4B00h). DOS 2 keeps no register across it, not even
// SS:SP, so everything is saved on the stack and the stack pointer in the
// code segment, which CS still names on return. While the child runs, the
// program's memory block ends with its stack: the text files' memory is the
// child's. After it the block takes that memory back, and the text files are
// zeros again; a child that stayed in memory behind the program (a resident
// program it loaded) leaves it too little memory to go on, and the run ends.
    .globl zavExecute
zavExecute:
    pushl %ebp
    pushl %ebx
    pushl %esi
    pushl %edi
    pushw %ds
    pushw %es
    movw $__resident_paragraphs, %bx
    movb $0x4A, %ah
    int $0x21
    movl 24(%esp), %edx         // program (after 20 bytes saved and the return address)
    movl 28(%esp), %ebx         // parameter block, ES:BX
    movl %esp, %cs:.Lsaved_esp
    movw $0x4B00, %ax
    int $0x21
    cli
    movw %cs, %bx
    movw %bx, %ss
    movl %cs:.Lsaved_esp, %esp
    sti
    jc .Lexec_failed
    xorw %ax, %ax
.Lexec_failed:
    popw %es
    popw %ds
    pushw %ax
    movw $__paragraphs, %bx
    movb $0x4A, %ah
    int $0x21
    jc .Lmemory_kept
    calll zeroFreedStatics
    popw %ax
    movzwl %ax, %eax
    popl %edi
    popl %esi
    popl %ebx
    popl %ebp
    retl

// The configuration block, `config` of the C++ code (core/config_block.h):
// the last of the image, where the build appends the stored block (zav.ld),
// so that DOS loads it with the program.
    .section .bss.config, "aw", @nobits
    .globl config
    .type config, @object
    .size config, 3492
config:
    .zero 3492

    .data
.Lsaved_esp:
    .long 0
    .globl zavInterruptsCaught
zavInterruptsCaught:
    .byte 0
    .globl zavInterruption
zavInterruption:
    .byte 0
    .globl zavCriticalError
zavCriticalError:
    .word 0
