# Lays out the packaged assets as an installed app has them beside its binary: every entry of the
# source assets folder and of the build's generated one, as symbolic links, so edits and new
# generated files show at once. The book folder holds both, so its entries are linked one by one.
# Run with -DSOURCE=<assets> -DGENERATED=<build>/assets -DOUT=<folder>.
function(link_children from to)
    file(GLOB children RELATIVE ${from} ${from}/*)
    foreach(child IN LISTS children)
        if(child STREQUAL "book")
            continue()
        endif()
        if(NOT EXISTS ${to}/${child} AND NOT IS_SYMLINK ${to}/${child})
            file(CREATE_LINK ${from}/${child} ${to}/${child} SYMBOLIC)
        endif()
    endforeach()
endfunction()

file(MAKE_DIRECTORY ${OUT}/book)
link_children(${SOURCE} ${OUT})
link_children(${GENERATED} ${OUT})
link_children(${SOURCE}/book ${OUT}/book)
link_children(${GENERATED}/book ${OUT}/book)
