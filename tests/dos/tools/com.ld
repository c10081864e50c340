/* The small test programs of the DOSBox suite: COM images, code and data at 100h. */
OUTPUT_FORMAT("elf32-i386")
ENTRY(_start)
SECTIONS
{
    . = 0x100;
    .text : { *(.text .text.*) *(.rodata .rodata.*) *(.data .data.*) }
    /DISCARD/ : { *(.comment .note .note.*) }
}
