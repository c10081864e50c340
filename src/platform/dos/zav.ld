/* MS-DOS build only: the layout of ZAV.EXE, a COM image in one segment.
 * DOS loads the file at offset 100h, after the PSP; the start-up routine
 * (start.S) comes first. The configuration block is the last initialised
 * data: the build appends it, with its end marker, to the flat image, so
 * that it lies at the end of the file, where /C looks for it, and in memory
 * right where the object `config` is, which the program reads in place.
 * Then come the uninitialised data and the stack, and last the text files,
 * which the program's memory block holds only while no child runs. */

OUTPUT_FORMAT("elf32-i386")
ENTRY(_start)

STACK_SIZE = 4096;
CONFIG_BLOCK_SIZE = 3492;
END_MARKER_SIZE = 16;

SECTIONS
{
    . = 0x100;
    .start : {
        KEEP(*(.text.start))
    }
    /* The constant data before the code, far from the block: the search of
       /C looks for the block's marker in the file's last 3748 bytes, and must
       not find the program's own copy of the marker's text there first. */
    .rodata : {
        *(.rodata .rodata.*)
    }
    .text : {
        *(.text .text.*)
    }
    .init_array : {
        __init_array_start = .;
        KEEP(*(SORT_BY_INIT_PRIORITY(.init_array.*) .init_array))
        __init_array_end = .;
    }
    .data : {
        *(.data .data.*)
    }
    __image_end = .;

    /* Not in the flat image: the build appends the block there. */
    .config_block (NOLOAD) : {
        KEEP(*(.bss.config))
        . += END_MARKER_SIZE;
    }
    ASSERT(ADDR(.config_block) == __image_end, "the block must follow the image directly")
    ASSERT(SIZEOF(.config_block) == CONFIG_BLOCK_SIZE + END_MARKER_SIZE, "the block is 3492 bytes and its end marker 16")

    .bss (NOLOAD) : {
        __bss_start = .;
        *(.bss .bss.* COMMON)
        __bss_end = .;
    }
    . = ALIGN(16);
    . += STACK_SIZE;
    __stack_top = .;
    __resident_paragraphs = __stack_top / 16;

    /* The text files, whose memory is given back to DOS while a child runs
       (ZAV_FREED_WHILE_CHILD_RUNS in platform.h). */
    .freed_while_child_runs (NOLOAD) : {
        __freed_start = .;
        *(.freed_while_child_runs)
        . = ALIGN(16);
        __freed_end = .;
    }
    __paragraphs = __freed_end / 16;
    ASSERT(__freed_end <= 0xFFF0, "code, data, stack and text files must fit in one 64 KiB segment")

    /DISCARD/ : {
        *(.comment .note .note.* .eh_frame .eh_frame_hdr)
    }
}
