# bash completion for stampora-batch
_stampora_batch()
{
    local cur prev
    cur=${COMP_WORDS[COMP_CWORD]}
    prev=${COMP_WORDS[COMP_CWORD-1]}
    case $prev in
        -s|--settings|--save-settings)
            COMPREPLY=($(compgen -f -X '!*.wmks' -- "$cur") $(compgen -d -- "$cur")); return ;;
        -o|--output)
            COMPREPLY=($(compgen -d -- "$cur")); return ;;
        -f|--format)
            COMPREPLY=($(compgen -W 'jpeg png bmp gif webp tiff avif' -- "$cur")); return ;;
        -n|--naming)
            COMPREPLY=($(compgen -W 'original index date' -- "$cur")); return ;;
        --if-exists)
            COMPREPLY=($(compgen -W 'rename skip overwrite' -- "$cur")); return ;;
        --style)
            COMPREPLY=($(compgen -W 'background resize mask shape bevel shadow glow reflection' -- "$cur")); return ;;
        --anchor)
            COMPREPLY=($(compgen -W 'top-left top top-right left center right bottom-left bottom bottom-right' -- "$cur")); return ;;
        --chroma)
            COMPREPLY=($(compgen -W '420 444' -- "$cur")); return ;;
        --metadata)
            COMPREPLY=($(compgen -W 'all rights none' -- "$cur")); return ;;
        --colour-profile)
            COMPREPLY=($(compgen -W 'srgb display-p3 keep' -- "$cur")); return ;;
        --logo|--files-from|--report)
            COMPREPLY=($(compgen -f -- "$cur")); return ;;
        -q|--quality|-j|--jobs|--max-megapixels|--memory-limit|--text|--text-size|--logo-size|--resize|--prefix|--suffix|--name|--date-format|--shard)
            return ;;
    esac
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W '-s --settings -o --output --same-folder --prefix --suffix
            -n --naming --name --date-format --if-exists -f --format -q --quality --progressive
            --chroma --lossless --colour-profile --embed-profile --metadata --no-metadata --strip-gps
            --strip-location -j --jobs -r --recursive --files-from
            -0 --null --shard --dry-run --report --save-settings --describe --quiet
            --max-megapixels --memory-limit --style --style-percent --resize --text --text-size --logo --logo-size --anchor
            -h --help -v --version' -- "$cur"))
        return
    fi
    COMPREPLY=($(compgen -f -- "$cur"))
}
complete -o filenames -F _stampora_batch stampora-batch
