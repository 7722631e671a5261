# Applies the udev rules again to the converters' hidraw nodes and nothing else:
# for each USB device with one of the four identities of the rule, the hidraw
# devices below it. A failing udevadm is not an error of the package.
dalvo_trigger_converters() {
  for usb in /sys/bus/usb/devices/*; do
    [ -r "$usb/idVendor" ] && [ -r "$usb/idProduct" ] || continue
    case "$(cat "$usb/idVendor"):$(cat "$usb/idProduct")" in
      28e9:1681|28e9:27d9|15c0:1681|15c0:27d9)
        udevadm trigger --action=change --subsystem-match=hidraw --parent-match="$usb" || true ;;
    esac
  done
}
