# wordsnip_set_options(target): the language level, the warning set and the
# optional sanitizers, applied alike to every library and program of the tree.
function(wordsnip_set_options target)
  target_compile_features(${target} PUBLIC cxx_std_20)
  set_target_properties(${target} PROPERTIES CXX_EXTENSIONS OFF)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # GCC 12 warns of overlapping copies inside std::string appends that
    # cannot overlap, at -O2 and above.
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
  if(WORDSNIP_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  if(WORDSNIP_SANITIZE STREQUAL "thread")
    target_compile_options(${target} PUBLIC -fsanitize=thread -fno-omit-frame-pointer)
    target_link_options(${target} PUBLIC -fsanitize=thread)
  elseif(WORDSNIP_SANITIZE)
    target_compile_options(${target} PUBLIC -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
    target_link_options(${target} PUBLIC -fsanitize=address,undefined)
  endif()
endfunction()
