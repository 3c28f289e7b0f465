# SPDX-License-Identifier: Apache-2.0
# The Debian package, made by CPack's DEB generator from the install rules
# (`cpack` in the build folder, or scripts/package.sh). Its dependencies are
# computed from the binaries by dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zelvan)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The window needs a platform plugin (xcb, wayland), which libqt6gui6 only
# recommends; its Chinese texts need a CJK font.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-wqy-microhei | fonts-noto-cjk")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "configuration program for Zelvan CAN bridge/repeater devices")
set(CPACK_PACKAGE_DESCRIPTION [=[
Zelvan configures intelligent CAN bridge/repeater devices, the four-channel
model (product type 0x0107) and the two-channel model (0x0108), connected to
a serial port. It shows the device's identity, reads and writes the bit rate
of each CAN channel, the routes between the channels and the four
acceptance-filter tables, restores the factory settings and watches each
channel's controller status and error counters.

The package holds three programs:
 - zelvan, the configuration window (Simplified Chinese and English), for
   an engineer setting up a device by hand;
 - zelvan-cli, the same from a shell: it saves a device's configuration in
   a JSON file and writes such a file into one or many devices with a
   verified read-back, for scripts and production lines;
 - zelvan-sim, a simulated device on a pseudo-terminal, for trying the
   other two and testing scripts without hardware.

Serial ports belong to the group dialout: join it with the command
sudo usermod -aG dialout $USER, then log out and log in again.]=])

include(CPack)
