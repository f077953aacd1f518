/* A shared library that loads but has none of the video libraries'
   functions: the run tests put it where the dynamic linker looks for one of
   them first. */
int not_a_video_library = 1;
